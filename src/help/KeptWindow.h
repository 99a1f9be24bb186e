#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace tarnwick::help {

// A window made from a QML file on first use and then only hidden and shown again, so that
// its size, place and scroll position survive closing it. Belongs to whoever keeps it; it
// must go before the engine.
class KeptWindow {
public:
    KeptWindow(QUrl file, QVariantMap properties);
    ~KeptWindow();
    KeptWindow(const KeptWindow &) = delete;
    KeptWindow &operator=(const KeptWindow &) = delete;

    // Makes the window the first time (centred on the screen the user works on), shows it and
    // brings it to the front. Null, with the engine's reasons logged, when the file cannot be
    // made into a window.
    QQuickWindow *show(QQmlEngine &engine);
    // Null until first shown.
    QQuickWindow *window() const { return m_window.get(); }

private:
    QUrl m_file;
    QVariantMap m_properties;
    std::unique_ptr<QQuickWindow> m_window;
};

// Shows a window, out of the dock or taskbar, and gives it the keyboard.
void bringToFront(QQuickWindow &window);

} // namespace tarnwick::help
