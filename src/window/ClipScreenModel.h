#pragma once

#include "model/Clip.h"
#include "model/EntityListModel.h"
#include "window/ClipScreenPlan.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::window {

// The clip screens of the review phase as rows for a Repeater: the selected clip's, in front,
// and one made ahead for the clip after it in the list once the front one has settled. Rows
// are inserted and removed one by one, so a screen made ahead keeps its delegate, loaded
// player and all, when its clip is selected.
class ClipScreenModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::Clip *selectedClip READ selectedClip WRITE setSelectedClip NOTIFY
                   selectedClipChanged FINAL)
    // The list whose order says which clip comes next.
    Q_PROPERTY(tarnwick::EntityListModel *clips READ clips WRITE setClips NOTIFY clipsChanged FINAL)
    // Null while no screen is made ahead.
    Q_PROPERTY(tarnwick::Clip *aheadClip READ aheadClip NOTIFY screensChanged FINAL)

public:
    enum Role { ClipRole = Qt::UserRole + 1, IsCurrentRole };

    explicit ClipScreenModel(QObject *parent = nullptr);
    ~ClipScreenModel() override;

    Clip *selectedClip() const { return m_selected; }
    void setSelectedClip(Clip *clip);
    EntityListModel *clips() const { return m_clips; }
    void setClips(EntityListModel *clips);
    Clip *aheadClip() const;

    // The screen of `clip` has settled (its frame shown and paused) or no longer is; only the
    // screen in front is heard.
    Q_INVOKABLE void reportSettled(tarnwick::Clip *clip, bool settled);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void selectedClipChanged();
    void clipsChanged();
    void screensChanged();

private:
    struct Row {
        QPointer<Clip> clip;
        bool isCurrent = false;
    };

    Clip *nextClip() const;
    ClipScreens screens() const;
    void update();
    void updateOnce();
    void removeRow(int row);
    void appendRow(Clip *clip, bool isCurrent);

    QPointer<Clip> m_selected;
    QPointer<EntityListModel> m_clips;
    QPointer<Clip> m_settled;
    QList<Row> m_rows;
    QList<QMetaObject::Connection> m_listWatches;
    bool m_updating = false;
    bool m_again = false;
};

} // namespace tarnwick::window
