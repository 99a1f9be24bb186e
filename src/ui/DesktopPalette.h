#pragma once

#include <QObject>

class QPalette;
class QQuickWindow;

namespace tarnwick::ui {

// Keeps every window's controls in the desktop's palette. The Fusion controls draw with a
// light palette of their own whatever the platform theme says; the screens' own colours come
// from the application palette. Copying the application palette into each window as it shows,
// and again whenever the palette changes, makes both one.
class DesktopPalette : public QObject {
    Q_OBJECT

public:
    // Watches the application from now on; owned by it.
    static void follow();

    // The application palette, every colour group, into the window's palette.
    static void apply(QQuickWindow &window, const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tarnwick::ui
