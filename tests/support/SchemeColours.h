#pragma once

// Colours as a screen draws them, for the tests that check text against what it lies on: a
// dark desktop scheme as a platform theme hands it over, and what a text is drawn on.
// Header-only: it needs Qt Quick, which only the tests that include it link.

#include <QColor>
#include <QPalette>
#include <QQuickItem>

namespace tarnwick::test {

// A dark desktop scheme as a platform theme hands it over, every role set.
inline QPalette darkScheme()
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, QColor(0x2a, 0x2e, 0x32), QColor(0x2a, 0x2e, 0x32));
    set(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Base, QColor(0x1b, 0x1e, 0x20), QColor(0x1b, 0x1e, 0x20));
    set(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29), QColor(0x23, 0x26, 0x29));
    set(QPalette::Text, QColor(0xfc, 0xfc, 0xfc), QColor(0x65, 0x66, 0x66));
    set(QPalette::Button, QColor(0x31, 0x36, 0x3b), QColor(0x2f, 0x34, 0x39));
    set(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9), QColor(0x2f, 0x34, 0x39));
    set(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Light, QColor(0x40, 0x46, 0x4c), QColor(0x40, 0x46, 0x4c));
    set(QPalette::Midlight, QColor(0x36, 0x3b, 0x40), QColor(0x36, 0x3b, 0x40));
    set(QPalette::Mid, QColor(0x1d, 0x20, 0x23), QColor(0x1d, 0x20, 0x23));
    set(QPalette::Dark, QColor(0x16, 0x18, 0x1a), QColor(0x16, 0x18, 0x1a));
    set(QPalette::Shadow, QColor(0x0f, 0x10, 0x11), QColor(0x0f, 0x10, 0x11));
    set(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b), QColor(0x31, 0x36, 0x3b));
    set(QPalette::ToolTipText, QColor(0xfc, 0xfc, 0xfc), QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Link, QColor(0x1d, 0x99, 0xf3), QColor(0x1d, 0x99, 0xf3));
    return p;
}

inline QColor colourOf(const QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

// What a text is drawn on: the first opaque background among its ancestors (a control's
// background item, or a rectangle), and how opaque the text itself is above it.
struct Behind {
    QColor colour;
    double opacity = 1;
};
inline Behind behind(QQuickItem *text)
{
    Behind found;
    found.opacity = text->opacity();
    for (QQuickItem *item = text->parentItem(); item; item = item->parentItem()) {
        const auto *background = item->property("background").value<QQuickItem *>();
        if (background && background->isVisible() && background->opacity() > 0.99 &&
            colourOf(background).alphaF() > 0.99) {
            found.colour = colourOf(background);
            return found;
        }
        if (item->inherits("QQuickRectangle") && colourOf(item).alphaF() > 0.99) {
            found.colour = colourOf(item);
            return found;
        }
        found.opacity *= item->opacity();
    }
    return found;
}

} // namespace tarnwick::test
