#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// The relative luminance of an opaque colour (WCAG 2), 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

// How far apart two colours are to the eye (WCAG 2): 1 for the same colour up to 21 for black
// on white, whichever is the lighter. Body text wants at least 4.5.
double contrastRatio(const QColor &a, const QColor &b);

// What a colour drawn at an opacity over an opaque background looks like.
QColor blended(const QColor &over, double opacity, const QColor &background);

// The preferred text colour when it reads at least `minimum` on the background; else black or
// white, whichever reads better (a scheme's own text on its selection can fall short).
QColor readableOn(const QColor &preferred, const QColor &background, double minimum = 4.5);

// The same for QML.
class Contrast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QColor readableText(const QColor &preferred, const QColor &background)
    {
        return readableOn(preferred, background);
    }
};

} // namespace tarnwick::ui
