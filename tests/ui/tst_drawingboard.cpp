#include "ui/DrawingBoard.h"
#include "ui/DrawingGeometry.h"
#include "ui/DrawingLayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::ui;

// Where strokes land on a letterboxed picture and how a board gathers them.
class TestDrawingBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsThePictureLikeThePlayer_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("same shape")
            << QSizeF(1280, 720) << QSizeF(1920, 1080) << QRectF(0, 0, 1280, 720);
        QTest::newRow("bars left and right")
            << QSizeF(1280, 720) << QSizeF(640, 480) << QRectF(160, 0, 960, 720);
        QTest::newRow("bars above and below")
            << QSizeF(800, 800) << QSizeF(1920, 1080) << QRectF(0, 175, 800, 450);
        QTest::newRow("picture size unknown")
            << QSizeF(800, 600) << QSizeF() << QRectF(0, 0, 800, 600);
        QTest::newRow("empty view") << QSizeF(0, 0) << QSizeF(64, 36) << QRectF(0, 0, 0, 0);
    }
    void fitsThePictureLikeThePlayer()
    {
        QFETCH(QSizeF, view);
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, expected);
        QCOMPARE(pictureRect(view, picture), expected);
    }

    // A point of the picture is the same point of the subject at any size of the view: mapped
    // out to one view and back from another, it lands where it started.
    void aPointStaysOnTheSubject()
    {
        const QSizeF picture(640, 480);
        const QPointF subject(0.3, 0.6);
        const QRectF small = pictureRect(QSizeF(1280, 720), picture);
        const QRectF tall = pictureRect(QSizeF(600, 1000), picture);
        const QPointF onSmall = toView(subject, small);
        QCOMPARE(onSmall, QPointF(160 + 0.3 * 960, 0.6 * 720));
        QCOMPARE(toPicture(onSmall, small), subject);
        const QPointF onTall = toView(subject, tall);
        QCOMPARE(onTall, QPointF(0.3 * 600, 275 + 0.6 * 450));
        QCOMPARE(toPicture(onTall, tall), subject);
        QCOMPARE(toPicture(QPointF(5, 5), QRectF()), QPointF());
    }

    void drawsEachToolAsItsLines()
    {
        const QRectF picture(100, 0, 400, 200);
        const auto lines = [&](DrawingTool tool, QList<QPointF> points) {
            return strokeLines({tool, DrawingColour::Red, points}, picture);
        };
        QCOMPARE(lines(DrawingTool::Line, {{0, 0}, {1, 1}}),
                 QList<QPolygonF>{QPolygonF({QPointF(100, 0), QPointF(500, 200)})});
        // A dot is the shortest of lines, drawn as its round caps.
        QCOMPARE(lines(DrawingTool::Freehand, {{0.5, 0.5}}),
                 QList<QPolygonF>{QPolygonF({QPointF(300, 100), QPointF(300.5, 100)})});

        const QList<QPolygonF> arrow = lines(DrawingTool::Arrow, {{0, 0.5}, {1, 0.5}});
        QCOMPARE(arrow.size(), 2);
        QCOMPARE(arrow[1].size(), 3);
        QCOMPARE(arrow[1][1], QPointF(500, 100)); // the head's tip at the arrow's end
        // Its barbs point back along the shaft, one either side of it.
        QVERIFY(arrow[1][0].x() < 500 && arrow[1][2].x() < 500);
        QVERIFY((arrow[1][0].y() - 100) * (arrow[1][2].y() - 100) < 0);

        const QList<QPolygonF> ellipse = lines(DrawingTool::Ellipse, {{0.75, 1}, {0.25, 0}});
        QCOMPARE(ellipse.size(), 1);
        const QRectF bounds = ellipse[0].boundingRect();
        QVERIFY(qAbs(bounds.left() - 200) < 1e-6 && qAbs(bounds.right() - 400) < 1e-6);
        QVERIFY(qAbs(bounds.top() - 0) < 1e-6 && qAbs(bounds.bottom() - 200) < 1e-6);
        QCOMPARE(ellipse[0].first(), ellipse[0].last());

        // A stroke that is not well formed draws nothing rather than something wrong.
        QVERIFY(lines(DrawingTool::Arrow, {{0, 0}}).isEmpty());
        QVERIFY(lines(DrawingTool::Freehand, {}).isEmpty());
    }

    void gathersStrokesOnlyWhileItMayDraw()
    {
        DrawingBoard board;
        QSignalSpy changed(&board, &DrawingBoard::strokesChanged);
        board.beginStroke({0.1, 0.1});
        QVERIFY(board.isEmpty());
        QCOMPARE(changed.count(), 0);

        board.setCanDraw(true);
        board.setColour(QStringLiteral("red"));
        board.beginStroke({0.1, 0.1});
        board.extendStroke({0.1005, 0.1}); // too close to add anything
        board.extendStroke({0.2, 0.3});
        board.extendStroke({1.5, -1}); // limited to the picture
        board.endStroke();
        QCOMPARE(board.strokeCount(), 1);
        QCOMPARE(board.drawing().strokes[0],
                 (DrawingStroke{DrawingTool::Freehand,
                                DrawingColour::Red,
                                {QPointF(0.1, 0.1), QPointF(0.2, 0.3), QPointF(1, 0)}}));

        board.setTool(QStringLiteral("arrow"));
        board.setTool(QStringLiteral("laser")); // unknown: kept as it was
        QCOMPARE(board.tool(), QStringLiteral("arrow"));
        board.beginStroke({0.5, 0.5});
        board.endStroke(); // a click draws no arrow
        QCOMPARE(board.strokeCount(), 1);
        board.beginStroke({0.5, 0.5});
        board.extendStroke({0.6, 0.7});
        board.extendStroke({0.7, 0.8});
        // Drawing stops (playback goes on): the stroke under way is kept as it is.
        board.setCanDraw(false);
        QVERIFY(!board.isStroking());
        QCOMPARE(board.drawing().strokes.last().points,
                 (QList<QPointF>{QPointF(0.5, 0.5), QPointF(0.7, 0.8)}));
        board.extendStroke({0.9, 0.9});
        QCOMPARE(board.drawing().strokes.last().points.last(), QPointF(0.7, 0.8));

        QVERIFY(board.undoStroke());
        QCOMPARE(board.strokeCount(), 1);
        QVERIFY(board.clear());
        QVERIFY(board.isEmpty());
        QVERIFY(!board.undoStroke());
        QVERIFY(!board.clear());
    }

    // A layer's rows follow the board, and its presses land on the picture, not on the bars.
    void aLayerDrawsTheBoardAtItsSize()
    {
        DrawingBoard board;
        board.setCanDraw(true);
        DrawingLayer wide, narrow;
        for (DrawingLayer *layer : {&wide, &narrow}) {
            layer->setBoard(&board);
            layer->setPictureSize(QSizeF(640, 480));
        }
        wide.setViewSize(QSizeF(1280, 720));
        narrow.setViewSize(QSizeF(320, 480));
        QSignalSpy inserted(&wide, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&wide, &QAbstractItemModel::rowsRemoved);

        board.setTool(QStringLiteral("line"));
        wide.press(QPointF(160, 0)); // the picture's top left corner
        wide.move(QPointF(640, 360));
        wide.move(QPointF(1120, 720));
        wide.release();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(board.drawing().strokes[0].points, (QList<QPointF>{{0, 0}, {1, 1}}));

        const auto linesOf = [](const DrawingLayer &layer) {
            const QVariantList lines = layer.data(layer.index(0), DrawingLayer::LinesRole).toList();
            return lines.value(0).value<QPolygonF>();
        };
        QCOMPARE(linesOf(wide), QPolygonF({QPointF(160, 0), QPointF(1120, 720)}));
        QCOMPARE(linesOf(narrow), QPolygonF({QPointF(0, 120), QPointF(320, 360)}));
        QCOMPARE(narrow.data(narrow.index(0), DrawingLayer::ColourRole).value<QColor>(),
                 QColor(drawing::colourValue(DrawingColour::Yellow)));
        QVERIFY(wide.lineWidth() > narrow.lineWidth());

        board.undoStroke();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(wide.rowCount(), 0);
        QCOMPARE(narrow.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDrawingBoard)
#include "tst_drawingboard.moc"
