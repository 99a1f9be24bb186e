#pragma once

#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWindow>

namespace tarnwick::presentation {

// How a window was shown before the presentation took it to full screen.
struct WindowRestore {
    QWindow::Visibility visibility = QWindow::Windowed;
    QRect geometry;
    QPointer<QScreen> screen;
};

WindowRestore windowRestoreOf(const QWindow &window);

bool isFullScreen(const QWindow &window);

// Full screen on `screen` (where the window is when null). A window already in full screen on
// another screen moves there.
void showFullScreenOn(QWindow &window, QScreen *screen);

// Back out of full screen as the window was before, only if it is in full screen now. A window
// that was in full screen already before comes back as a normal window.
void leaveFullScreen(QWindow &window, const WindowRestore &before);

} // namespace tarnwick::presentation
