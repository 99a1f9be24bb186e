/*
 * Opens the help screens on demand. open() asks kept() for the screen's KeptWindow, which is set
 * up once from layoutOf() and makes its window only when shown. The screen's enum value is the
 * index into m_windows, and all the windows share the one HelpImages owned here.
 */
#include "help/HelpWindows.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

// The help screens, linked into this library.
Q_IMPORT_QML_PLUGIN(Tarnwick_HelpPlugin)

namespace tarnwick::help {

HelpWindows::Layout HelpWindows::layoutOf(Screen screen)
{
    switch (screen) {
    case Screen::QuickStart:
        return {QStringLiteral("Quick Start"), QSize(760, 520),
                QStringLiteral("QuickStartHelpView.qml")};
    case Screen::DetailedHelp:
        return {QStringLiteral("Detailed Help"), QSize(860, 760),
                QStringLiteral("DetailedHelpView.qml")};
    case Screen::Students:
        return {QStringLiteral("Students Help"), QSize(820, 720),
                QStringLiteral("StudentsHelpView.qml")};
    }
    // A new Screen value needs a case above and another place in m_windows.
    Q_UNREACHABLE();
}

HelpWindows::HelpWindows(QQmlEngine *engine, std::unique_ptr<HelpImages> images, QObject *parent)
    : QObject(parent), m_engine(engine), m_images(std::move(images))
{
    if (!m_images)
        m_images = std::make_unique<HelpImages>();
}

// Members are destroyed in reverse order, so the windows go before the images their QML points to.
HelpWindows::~HelpWindows() = default;

KeptWindow &HelpWindows::kept(Screen screen)
{
    std::unique_ptr<KeptWindow> &slot = m_windows.at(std::size_t(screen));
    if (!slot) {
        const Layout layout = layoutOf(screen);
        slot = std::make_unique<KeptWindow>(
            QUrl(QStringLiteral("qrc:/Tarnwick/Help/HelpWindow.qml")),
            QVariantMap{
                {QStringLiteral("title"), layout.title},
                {QStringLiteral("width"), layout.size.width()},
                {QStringLiteral("height"), layout.size.height()},
                {QStringLiteral("view"), QUrl(QStringLiteral("qrc:/Tarnwick/Help/") + layout.view)},
                {QStringLiteral("images"), QVariant::fromValue(m_images.get())},
            });
    }
    return *slot;
}

void HelpWindows::open(Screen screen)
{
    // show() returns null when the QML file gives no window; opened() is then not emitted.
    if (kept(screen).show(*m_engine))
        Q_EMIT opened(screen);
}

QQuickWindow *HelpWindows::window(Screen screen) const
{
    const std::unique_ptr<KeptWindow> &slot = m_windows.at(std::size_t(screen));
    return slot ? slot->window() : nullptr;
}

} // namespace tarnwick::help
