#pragma once

#include "media/Player.h"
#include "model/Clip.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::review {

// What the debug overlay over the review video shows: how well the player keeps up (decoder
// drops, output drops, late frames) and which file it plays, full resolution or a segment's
// proxy. Hidden until toggled.
class PlaybackDebugState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the review screen")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString healthText READ healthText NOTIFY healthTextChanged FINAL)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY sourceTextChanged FINAL)

public:
    explicit PlaybackDebugState(QObject *parent = nullptr);

    // The player on screen (null for none) and the clip whose proxies it may play.
    void setPlayer(media::Player *player);
    void setClip(Clip *clip);

    bool shown() const { return m_shown; }
    Q_INVOKABLE void toggle();
    QString healthText() const { return m_healthText; }
    // "Full resolution: GX010042.MP4", "Proxy: GL010042.LRV", or empty without an item.
    QString sourceText() const { return m_sourceText; }

Q_SIGNALS:
    void shownChanged();
    void healthTextChanged();
    void sourceTextChanged();

private:
    void updateHealth();
    void updateSource();

    QPointer<media::Player> m_player;
    QPointer<Clip> m_clip;
    QList<QMetaObject::Connection> m_playerWatches;
    bool m_shown = false;
    QString m_healthText;
    QString m_sourceText;
};

} // namespace tarnwick::review
