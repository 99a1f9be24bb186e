#pragma once

#include "help/HelpImages.h"
#include "help/KeptWindow.h"

#include <QObject>
#include <QSize>
#include <QtQml/qqml.h>
#include <array>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace tarnwick::help {

// The three help screens, each in a window of its own that lives as long as this object:
// made on first use, hidden when closed, and the same window shown again on the next use.
class HelpWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")

public:
    enum class Screen { QuickStart, DetailedHelp, Students };
    Q_ENUM(Screen)

    struct Layout {
        QString title;
        QSize size;
        QString view; // the QML file of the screen, in this module
    };
    static Layout layoutOf(Screen screen);

    // The windows are made in `engine`, which must outlive this object. The images default to
    // the ones compiled in.
    explicit HelpWindows(QQmlEngine *engine, std::unique_ptr<HelpImages> images = {},
                         QObject *parent = nullptr);
    ~HelpWindows() override;

    // Shows the screen's window, making it the first time, and brings it to the front.
    Q_INVOKABLE void open(tarnwick::help::HelpWindows::Screen screen);
    // Null until the screen was first opened.
    QQuickWindow *window(Screen screen) const;

Q_SIGNALS:
    void opened(tarnwick::help::HelpWindows::Screen screen);

private:
    KeptWindow &kept(Screen screen);

    QQmlEngine *m_engine;
    std::unique_ptr<HelpImages> m_images;
    std::array<std::unique_ptr<KeptWindow>, 3> m_windows;
};

} // namespace tarnwick::help
