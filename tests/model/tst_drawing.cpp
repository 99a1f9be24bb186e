/*
 * Checks how a drawing is turned into text and read back. A sample drawing goes out through
 * drawingToText and returns through drawingFromText, then a table of broken texts goes to the same
 * reader, which has to answer with an error instead of a drawing. The remaining tests read text
 * with extra keys and clamp single points. Points lie between 0 and 1 in the drawing, while the
 * text holds them as whole numbers from 0 to 10000.
 */
#include "model/Drawing.h"

#include <QTest>

using namespace tarnwick;

Q_DECLARE_METATYPE(tarnwick::Drawing)

namespace {

Drawing sample()
{
    // The last two strokes are edge cases: a line whose two ends are the same point, and a
    // freehand stroke of one point whose x, 0.123456, is finer than the text can hold.
    return {{{DrawingTool::Freehand,
              DrawingColour::Yellow,
              {QPointF(0, 0), QPointF(0.5, 0.25), QPointF(1, 1)}},
             {DrawingTool::Arrow, DrawingColour::Red, {QPointF(0.1, 0.9), QPointF(0.6, 0.4)}},
             {DrawingTool::Ellipse, DrawingColour::Magenta, {QPointF(0.2, 0.2), QPointF(0.4, 0.3)}},
             {DrawingTool::Line, DrawingColour::White, {QPointF(0.3, 0.7), QPointF(0.3, 0.7)}},
             {DrawingTool::Freehand, DrawingColour::Red, {QPointF(0.123456, 0.5)}}}};
}

} // namespace

class TestDrawing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every tool and colour survives the text; coordinates keep the stored precision.
    void roundTrips()
    {
        const Drawing drawing = sample();
        const QString text = drawingToText(drawing);
        QVERIFY(text.startsWith(u'{'));
        // JSON allows line breaks, so the reader would accept them; only this check keeps the text
        // on one line.
        QVERIFY(!text.contains(u'\n'));
        const Result<Drawing> read = drawingFromText(text);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        // Counts are compared before the elements because QCOMPARE leaves the function on a
        // mismatch, which keeps the indexing below in range.
        QCOMPARE(read->strokes.size(), drawing.strokes.size());
        for (qsizetype i = 0; i < drawing.strokes.size(); ++i) {
            QCOMPARE(read->strokes[i].tool, drawing.strokes[i].tool);
            QCOMPARE(read->strokes[i].colour, drawing.strokes[i].colour);
            QCOMPARE(read->strokes[i].points.size(), drawing.strokes[i].points.size());
            for (qsizetype k = 0; k < drawing.strokes[i].points.size(); ++k)
                QCOMPARE(read->strokes[i].points[k],
                         drawing::clampedPoint(drawing.strokes[i].points[k]));
        }
        // Read and written again, the text is the same.
        QCOMPARE(drawingToText(*read), text);
        // An empty drawing is written as an empty text, not as an object without strokes, and that
        // empty text is read as an empty drawing instead of being refused.
        QCOMPARE(drawingToText({}), QString());
        QVERIFY(drawingFromText(QString())->isEmpty());
    }

    // Damaged and hostile text is refused with a reason, never half read.
    void refusesDamagedText_data()
    {
        QTest::addColumn<QString>("text");
        // A part of the message the reader has to give. An empty reason is contained in any
        // message, so those rows ask only for a refusal.
        QTest::addColumn<QString>("reason");
        const auto row = [](const char *name, const QString &text, const char *reason) {
            QTest::newRow(name) << text << QString::fromUtf8(reason);
        };
        // The %1 stands for the whole points value, so a row can also put something there that is
        // not a list. Points are a flat run of x, y pairs.
        const QString stroke = QStringLiteral(R"({"tool":"line","colour":"red","points":%1})");
        const auto with = [](const QString &strokes) {
            return QStringLiteral(R"({"v":1,"strokes":[%1]})").arg(strokes);
        };
        row("not JSON", QStringLiteral("{\"v\":1,"), "at offset");
        // Without its last five characters the outer object is never closed.
        row("cut short", drawingToText(sample()).chopped(5), "at offset");
        row("an array", QStringLiteral("[1,2]"), "not an object");
        row("no version", QStringLiteral(R"({"strokes":[]})"), "no format version");
        row("version as text", QStringLiteral(R"({"v":"1","strokes":[]})"), "no format version");
        row("newer version", QStringLiteral(R"({"v":2,"strokes":[]})"), "newer version");
        row("unknown older version", QStringLiteral(R"({"v":0,"strokes":[]})"), "not known");
        row("no strokes", QStringLiteral(R"({"v":1})"), "no list of strokes");
        row("stroke not an object", with(QStringLiteral("7")), "stroke 1 is not an object");
        row("unknown tool", with(QStringLiteral(R"({"tool":"laser","colour":"red","points":[]})")),
            "no known tool");
        row("unknown colour",
            with(QStringLiteral(R"({"tool":"line","colour":"blue","points":[0,0,1,1]})")),
            "no known colour");
        row("points not a list", with(stroke.arg(QStringLiteral("\"0,0\""))), "no points");
        row("odd coordinates", with(stroke.arg(QStringLiteral("[0,0,1]"))), "damaged list");
        row("negative", with(stroke.arg(QStringLiteral("[0,-1,1,1]"))), "outside the picture");
        row("past the edge", with(stroke.arg(QStringLiteral("[0,0,10001,1]"))),
            "outside the picture");
        // 0.5 is between 0 and 10000 but not a whole number, and it gets the same message as a
        // number out of range.
        row("fraction", with(stroke.arg(QStringLiteral("[0,0.5,1,1]"))), "outside the picture");
        // 1e999 is more than a double can hold, so the row leaves open which message refuses it.
        row("huge", with(stroke.arg(QStringLiteral("[0,0,1e999,1]"))), "");
        row("text coordinate", with(stroke.arg(QStringLiteral(R"([0,"1",1,1])"))),
            "outside the picture");
        row("line with three points", with(stroke.arg(QStringLiteral("[0,0,1,1,2,2]"))),
            "stroke 1 has the wrong number of points");
        row("empty freehand",
            with(QStringLiteral(R"({"tool":"freehand","colour":"red","points":[]})")),
            "wrong number of points");
        row("second stroke damaged",
            with(stroke.arg(QStringLiteral("[0,0,1,1]")) + u',' + stroke.arg(QStringLiteral("1"))),
            "stroke 2 has no points");
        QString many;
        // Counting up to and including the limit makes one stroke too many, 501 against the 500
        // named in the message.
        for (int i = 0; i <= drawing::kMaxStrokes; ++i)
            many += (i ? QStringLiteral(",") : QString()) + stroke.arg(QStringLiteral("[0,0,1,1]"));
        row("too many strokes", with(many), "more than 500 strokes");
        QString longPoints = QStringLiteral("[");
        // The loop adds one pair more than the limit and the closing piece adds another. The count
        // of numbers stays even, so the rule about odd coordinates cannot be what refuses it.
        for (int i = 0; i <= drawing::kMaxPointsPerStroke; ++i)
            longPoints += QStringLiteral("1,1,");
        longPoints += QStringLiteral("1,1]");
        row("too many points",
            with(QStringLiteral(R"({"tool":"freehand","colour":"red","points":%1})")
                     .arg(longPoints)),
            "damaged list");
        row("too long", QString(drawing::kMaxTextLength + 1, u' '), "longer than");
        row("deeply nested", QString(5000, u'[') + QString(5000, u']'), "");
        // A complete document followed by a NUL and a letter: the reader may not stop at the NUL
        // and accept what stands before it.
        row("nul bytes", QStringLiteral("{\"v\":1,\"strokes\":[]}") + QChar(0) + u'x', "");
    }
    void refusesDamagedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const Result<Drawing> read = drawingFromText(text);
        QVERIFY(!read.ok());
        QVERIFY2(read.error().startsWith(QStringLiteral("The drawing cannot be read: ")),
                 qPrintable(read.error()));
        QVERIFY2(read.error().contains(reason), qPrintable(read.error()));
    }

    // Keys a later version adds are passed over; what this version knows is read.
    void skipsUnknownKeys()
    {
        const Result<Drawing> read = drawingFromText(QStringLiteral(
            R"({"v":1,"width":3,"strokes":[{"tool":"arrow","colour":"white","dash":true,)"
            R"("points":[0,10000,5000,2500]}]})"));
        QVERIFY2(read.ok(), qPrintable(read.error()));
        // 10000 reads as 1 and 5000 as 0.5, so 0,10000,5000,2500 gives the points (0, 1) and (0.5,
        // 0.25).
        const Drawing expected{
            {{DrawingTool::Arrow, DrawingColour::White, {QPointF(0, 1), QPointF(0.5, 0.25)}}}};
        QCOMPARE(*read, expected);
    }

    void clampsPointsToThePicture_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("clamped");
        QTest::newRow("inside") << QPointF(0.25, 0.75) << QPointF(0.25, 0.75);
        QTest::newRow("left of and above") << QPointF(-0.5, -2) << QPointF(0, 0);
        QTest::newRow("right of and below") << QPointF(1.5, 3) << QPointF(1, 1);
        // Infinity goes to 0 like a value that is not a number, although a finite 3 in the row
        // above goes to 1.
        QTest::newRow("not a number") << QPointF(qQNaN(), qInf()) << QPointF(0, 0);
        // Four decimals are kept: 0.123456 rounds up to 0.1235 and 0.99999 to 1.
        QTest::newRow("below the precision") << QPointF(0.123456, 0.99999) << QPointF(0.1235, 1);
    }
    void clampsPointsToThePicture()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, clamped);
        QCOMPARE(drawing::clampedPoint(point), clamped);
    }
};

QTEST_GUILESS_MAIN(TestDrawing)
#include "tst_drawing.moc"
