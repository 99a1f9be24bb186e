#pragma once

#include "media/Player.h"
#include "ui/DrawingGeometry.h"

#include <QPoint>
#include <QQuickItem>

namespace tarnwick::test {

// Where a point of the picture (0 to 1 across it) lies in the window, on a drawing overlay
// over `player`'s letterboxed video.
inline QPoint pictureInScene(const QQuickItem &overlay, const media::Player *player,
                             QPointF picturePoint)
{
    const QRectF picture =
        ui::pictureRect(overlay.size(), player ? QSizeF(player->videoSize()) : QSizeF());
    return overlay.mapToScene(ui::toView(picturePoint, picture)).toPoint();
}

} // namespace tarnwick::test
