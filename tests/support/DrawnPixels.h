#pragma once

// Finding the strokes of a drawing in a grab of the screen: pixels of one stroke colour,
// told apart from grey footage and the black stage by their colour.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

namespace tarnwick::test {

struct DrawnPixels {
    int count = 0;
    QPointF centre; // the mean position of the pixels found
};

// Pixels within `tolerance` of `colour` in every channel, inside `area` (all of the image
// when empty).
inline DrawnPixels drawnPixels(const QImage &image, const QColor &colour, QRect area = {},
                               int tolerance = 40)
{
    if (area.isEmpty())
        area = image.rect();
    area &= image.rect();
    DrawnPixels found;
    double sx = 0, sy = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - colour.red()) <= tolerance &&
                qAbs(qGreen(p) - colour.green()) <= tolerance &&
                qAbs(qBlue(p) - colour.blue()) <= tolerance) {
                ++found.count;
                sx += x;
                sy += y;
            }
        }
    if (found.count > 0)
        found.centre = QPointF(sx / found.count, sy / found.count);
    return found;
}

} // namespace tarnwick::test
