/*
 * Forces Qt Quick onto OpenGL, then has ensureNumericLocale() settle the number format.
 */
#include "media/view/VideoSetup.h"

#include "media/NumericLocale.h"

#include <QQuickWindow>

namespace tarnwick::media {

void initializePlayback()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    ensureNumericLocale();
}

} // namespace tarnwick::media
