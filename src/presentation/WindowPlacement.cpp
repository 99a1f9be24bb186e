#include "presentation/WindowPlacement.h"

namespace tarnwick::presentation {

namespace {

// The window's normal frame moved onto `screen`, kept inside its available area.
QRect geometryOn(const QRect &geometry, QScreen *screen)
{
    const QRect area = screen->availableGeometry();
    QRect moved(QPoint(), geometry.size().boundedTo(area.size()));
    moved.moveCenter(area.center());
    return moved;
}

void moveTo(QWindow &window, QScreen *screen, const QRect &geometry)
{
    window.setScreen(screen);
    // Screens of one virtual desktop share the window's coordinates: the position decides.
    window.setGeometry(geometry);
}

} // namespace

WindowRestore windowRestoreOf(const QWindow &window)
{
    return {window.visibility(), window.geometry(), window.screen()};
}

bool isFullScreen(const QWindow &window)
{
    return window.windowStates().testFlag(Qt::WindowFullScreen);
}

void showFullScreenOn(QWindow &window, QScreen *screen)
{
    if (screen && screen != window.screen()) {
        // The window manager keeps a full-screen window where it is; move a normal one.
        if (isFullScreen(window))
            window.showNormal();
        moveTo(window, screen, geometryOn(window.geometry(), screen));
    }
    if (!isFullScreen(window))
        window.showFullScreen();
}

void leaveFullScreen(QWindow &window, const WindowRestore &before)
{
    if (!isFullScreen(window))
        return;
    window.showNormal();
    QScreen *screen = before.screen;
    if (before.visibility == QWindow::FullScreen || !screen)
        return;
    if (screen != window.screen() || before.visibility != QWindow::Maximized)
        moveTo(window, screen, before.geometry);
    if (before.visibility == QWindow::Maximized)
        window.showMaximized();
}

} // namespace tarnwick::presentation
