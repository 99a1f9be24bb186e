/*
 * Makes a window from a QML file when it is first asked for and shows the same one again after
 * that. show() builds and centres it once, then calls bringToFront() each time. A failed build
 * stores nothing, so the next call tries again.
 */
#include "help/KeptWindow.h"

#include "help/HelpLogging.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace tarnwick::help {

namespace {

QScreen *workingScreen()
{
    if (QWindow *focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return focus->screen();
    return QGuiApplication::primaryScreen();
}

void centre(QQuickWindow &window)
{
    QScreen *screen = workingScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The position is the top left corner: a 760 by 520 window starts 380 left of and 260 above
    // the middle.
    window.setPosition(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace

void bringToFront(QQuickWindow &window)
{
    // Clears the minimised bit alone, so a maximised window stays maximised.
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}

KeptWindow::KeptWindow(QUrl file, QVariantMap properties)
    : m_file(std::move(file)), m_properties(std::move(properties))
{
}

KeptWindow::~KeptWindow() = default;

QQuickWindow *KeptWindow::show(QQmlEngine &engine)
{
    if (!m_window) {
        QQmlComponent component(&engine, m_file);
        std::unique_ptr<QObject> made(component.createWithInitialProperties(m_properties));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        if (!window) {
            qCWarning(lcHelp).noquote()
                << m_file.toString() << "cannot be shown:" << component.errorString();
            return nullptr;
        }
        // Ownership passes to m_window only for a real window; any other root object is deleted by
        // `made`.
        made.release();
        m_window.reset(window);
        // Closing only hides it; the engine must not collect what this keeps.
        QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
        centre(*window);
    }
    bringToFront(*m_window);
    return m_window.get();
}

} // namespace tarnwick::help
