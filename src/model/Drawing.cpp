/*
 * Turns drawings into compact JSON text and back, and holds the names and colour values of the
 * tools and colours. Points live as fractions of the picture from 0 to 1 and are written as whole
 * steps of kCoordinateSteps. drawingFromText checks size, syntax and version, then each stroke in
 * turn, and the first thing wrong refuses the whole text with a Failure, so no partial drawing
 * comes back. Names are written and read through the same tables.
 */
#include "model/Drawing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick {

namespace {

struct ToolEntry {
    DrawingTool tool;
    const char *name;
};
// These names go into the stored text: renaming one makes drawings already saved with it
// unreadable. A tool without an entry would be written with an empty name, which is refused on
// reading.
constexpr std::array kTools{
    ToolEntry{DrawingTool::Freehand, "freehand"}, ToolEntry{DrawingTool::Arrow, "arrow"},
    ToolEntry{DrawingTool::Ellipse, "ellipse"}, ToolEntry{DrawingTool::Line, "line"}};

struct ColourEntry {
    DrawingColour colour;
    const char *name;
    const char *value;
};
constexpr std::array kColours{ColourEntry{DrawingColour::Yellow, "yellow", "#ffd60a"},
                              ColourEntry{DrawingColour::Red, "red", "#ff3b30"},
                              ColourEntry{DrawingColour::Magenta, "magenta", "#ff2dd4"},
                              ColourEntry{DrawingColour::White, "white", "#ffffff"}};

// Rounds to the nearest step with both ends included, which makes kCoordinateSteps + 1 possible
// values. The argument must not be NaN: std::clamp would pass it on to lround.
int toSteps(double coordinate)
{
    return int(std::lround(std::clamp(coordinate, 0.0, 1.0) * drawing::kCoordinateSteps));
}

Failure refused(const QString &reason)
{
    return Failure::because(QStringLiteral("The drawing cannot be read"), reason);
}

} // namespace

namespace drawing {

QString toolName(DrawingTool tool)
{
    for (const ToolEntry &entry : kTools)
        if (entry.tool == tool)
            return QString::fromLatin1(entry.name);
    return {};
}

std::optional<DrawingTool> toolNamed(const QString &name)
{
    for (const ToolEntry &entry : kTools)
        if (name == QLatin1String(entry.name))
            return entry.tool;
    return std::nullopt;
}

QString colourName(DrawingColour colour)
{
    for (const ColourEntry &entry : kColours)
        if (entry.colour == colour)
            return QString::fromLatin1(entry.name);
    return {};
}

std::optional<DrawingColour> colourNamed(const QString &name)
{
    for (const ColourEntry &entry : kColours)
        if (name == QLatin1String(entry.name))
            return entry.colour;
    return std::nullopt;
}

QString colourValue(DrawingColour colour)
{
    for (const ColourEntry &entry : kColours)
        if (entry.colour == colour)
            return QString::fromLatin1(entry.value);
    return {};
}

// Snaps to the same grid the text uses, so a clamped point comes back unchanged after writing and
// reading. A coordinate that is not finite becomes 0, infinity too: (1.7, NaN) gives (1, 0).
QPointF clampedPoint(const QPointF &point)
{
    const double x = std::isfinite(point.x()) ? point.x() : 0.0;
    const double y = std::isfinite(point.y()) ? point.y() : 0.0;
    return {double(toSteps(x)) / kCoordinateSteps, double(toSteps(y)) / kCoordinateSteps};
}

bool isWellFormed(const DrawingStroke &stroke)
{
    const qsizetype n = stroke.points.size();
    const bool counted =
        stroke.tool == DrawingTool::Freehand ? n >= 1 && n <= kMaxPointsPerStroke : n == 2;
    // NaN fails these comparisons, so it is refused along with values outside 0 to 1.
    return counted && std::all_of(stroke.points.begin(), stroke.points.end(), [](QPointF p) {
               return p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1;
           });
}

} // namespace drawing

QString drawingToText(const Drawing &drawing)
{
    // An empty drawing is stored as empty text, not as an object without strokes; drawingFromText
    // reads it back the same way.
    if (drawing.isEmpty())
        return {};
    QJsonArray strokes;
    for (const DrawingStroke &stroke : drawing.strokes) {
        QJsonArray points;
        // Points are laid flat, x then y: two points make four numbers.
        for (const QPointF &p : stroke.points)
            points << toSteps(p.x()) << toSteps(p.y());
        strokes.append(QJsonObject{{QStringLiteral("tool"), drawing::toolName(stroke.tool)},
                                   {QStringLiteral("colour"), drawing::colourName(stroke.colour)},
                                   {QStringLiteral("points"), points}});
    }
    const QJsonObject root{{QStringLiteral("v"), drawing::kFormatVersion},
                           {QStringLiteral("strokes"), strokes}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

Result<Drawing> drawingFromText(const QString &text)
{
    if (text.isEmpty())
        return Drawing{};
    // Checked before parsing, so an oversized text costs no more than this comparison.
    if (text.size() > drawing::kMaxTextLength)
        return refused(
            QStringLiteral("it is longer than %1 characters").arg(drawing::kMaxTextLength));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refused(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return refused(QStringLiteral("it is not an object"));
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("v"));
    // A missing "v" is undefined and so not a double. A fraction such as 1.5 is turned down here
    // too, before the comparisons below.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()))
        return refused(QStringLiteral("it has no format version"));
    if (version.toDouble() > drawing::kFormatVersion)
        return refused(QStringLiteral("it was made by a newer version of Tarnwick (format %1)")
                           .arg(version.toDouble()));
    if (version.toDouble() < drawing::kFormatVersion)
        return refused(QStringLiteral("format %1 is not known").arg(version.toDouble()));
    const QJsonValue strokesValue = root.value(QStringLiteral("strokes"));
    if (!strokesValue.isArray())
        return refused(QStringLiteral("it has no list of strokes"));
    const QJsonArray strokes = strokesValue.toArray();
    if (strokes.size() > drawing::kMaxStrokes)
        return refused(QStringLiteral("it has more than %1 strokes").arg(drawing::kMaxStrokes));

    Drawing result;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        // Messages count strokes from 1: i = 0 reads as "stroke 1".
        const auto bad = [i](const QString &why) {
            return refused(QStringLiteral("stroke %1 %2").arg(i + 1).arg(why));
        };
        if (!strokes[i].isObject())
            return bad(QStringLiteral("is not an object"));
        const QJsonObject object = strokes[i].toObject();
        // A missing or non-string value reads as an empty string, which matches no entry.
        const auto tool = drawing::toolNamed(object.value(QStringLiteral("tool")).toString());
        if (!tool)
            return bad(QStringLiteral("has no known tool"));
        const auto colour = drawing::colourNamed(object.value(QStringLiteral("colour")).toString());
        if (!colour)
            return bad(QStringLiteral("has no known colour"));
        const QJsonValue pointsValue = object.value(QStringLiteral("points"));
        if (!pointsValue.isArray())
            return bad(QStringLiteral("has no points"));
        const QJsonArray coordinates = pointsValue.toArray();
        // The limit is tested before the reserve and the loop, and counts numbers, two to a point.
        // An empty list passes here and is refused by isWellFormed below.
        if (coordinates.size() % 2 != 0 || coordinates.size() > 2 * drawing::kMaxPointsPerStroke)
            return bad(QStringLiteral("has a damaged list of points"));
        DrawingStroke stroke{*tool, *colour, {}};
        stroke.points.reserve(coordinates.size() / 2);
        for (qsizetype k = 0; k < coordinates.size(); k += 2) {
            const QJsonValue x = coordinates[k];
            const QJsonValue y = coordinates[k + 1];
            const auto inRange = [](const QJsonValue &v) {
                // Only whole steps from 0 to kCoordinateSteps pass, both ends included, which is
                // the range toSteps writes.
                const double d = v.toDouble(-1);
                return v.isDouble() && d >= 0 && d <= drawing::kCoordinateSteps &&
                       d == std::floor(d);
            };
            if (!inRange(x) || !inRange(y))
                return bad(QStringLiteral("has a point outside the picture"));
            stroke.points.append(QPointF(x.toDouble() / drawing::kCoordinateSteps,
                                         y.toDouble() / drawing::kCoordinateSteps));
        }
        // The count each tool needs is tested here: an arrow with six numbers in range has whole
        // pairs but three points, and is refused.
        if (!drawing::isWellFormed(stroke))
            return bad(QStringLiteral("has the wrong number of points for its tool"));
        result.strokes.append(std::move(stroke));
    }
    return result;
}

} // namespace tarnwick
