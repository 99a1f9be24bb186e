#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::media {

class Player;

// Draws a player's video with mpv's OpenGL render API (the scene graph must use OpenGL:
// see appsetup/QmlEngineSetup.h). Given another player it swaps to that one. It has no controls;
// screens draw their own over it. The player must render video (VideoOutput::Render).
class VideoView : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        tarnwick::media::Player *player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    // The share of the width, from the left, drawn without the player's colour correction:
    // the before/after split. 0 corrects all of it.
    Q_PROPERTY(qreal splitPosition READ splitPosition WRITE setSplitPosition NOTIFY
                   splitPositionChanged FINAL)

public:
    explicit VideoView(QQuickItem *parent = nullptr);
    ~VideoView() override;

    Player *player() const { return m_player; }
    void setPlayer(Player *player);

    qreal splitPosition() const { return m_splitPosition; }
    void setSplitPosition(qreal position);

    Renderer *createRenderer() const override;

Q_SIGNALS:
    void playerChanged();
    void splitPositionChanged();

private:
    QPointer<Player> m_player;
    QMetaObject::Connection m_playerGone;
    QMetaObject::Connection m_playerHandedOver;
    QMetaObject::Connection m_playerColour;
    qreal m_splitPosition = 0;
};

} // namespace tarnwick::media
