#pragma once

#include "presentation/PresentationController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::presentation {

// Makes a presentation's playable items in place of the composition builder: tests hand one
// to a session to hold builds back.
class PresentationItemBuild : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit PresentationItemBuild(PresentationController::ItemBuild build,
                                   QObject *parent = nullptr)
        : QObject(parent), m_build(std::move(build))
    {
    }

    const PresentationController::ItemBuild &build() const { return m_build; }

private:
    PresentationController::ItemBuild m_build;
};

} // namespace tarnwick::presentation
