/*
 * Supplies the filter, order and watching for a list model of projects, so that a changed date
 * leads to a new placing.
 */
#pragma once

#include "model/EntityListModel.h"

namespace tarnwick {

// Every session, newest first.
class ProjectListModel : public tarnwick::EntityListModel {
    Q_OBJECT

public:
    explicit ProjectListModel(ModelContext *context, QObject *parent = nullptr);

protected:
    bool accepts(const Entity *entity) const override;
    bool lessThan(const Entity *a, const Entity *b) const override;
    void watch(Entity *entity) override;

private:
    // Finds the project through sender(), so it works as a slot only.
    void projectMoved();
};

} // namespace tarnwick
