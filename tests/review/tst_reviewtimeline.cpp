#include "TestTime.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Segment.h"
#include "review/ClipDetailState.h"
#include "review/ClipMarkers.h"
#include "review/ClipTimelineState.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::review;

namespace {

using tarnwick::test::sec;

using Target = ClipTimelineState::Target;

// A clip recorded over `recorded` seconds (none: no segment times), not in any store.
struct TimelineClip {
    Clip clip{QStringLiteral("Descent"), QStringLiteral("Ana"), 0};

    TimelineClip(double recorded, double trimIn, double trimOut, QList<double> markers = {})
    {
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        auto *segment = new Segment(QStringLiteral("/footage/GX010001.MP4"), start,
                                    recorded > 0 ? start.addMSecs(qint64(recorded * 1000)) : start,
                                    1, QStringLiteral("avc1"), 48000, 2, &clip);
        segment->setClip(&clip);
        clip.setTrimIn(sec(trimIn));
        clip.setTrimOut(sec(trimOut));
        for (double t : markers) {
            const MediaTime time = sec(t);
            auto *marker = new Marker(time.value, time.timescale, QString::number(t), &clip);
            marker->setClip(&clip);
        }
    }
    Marker *marker(double seconds) const
    {
        for (Marker *m : clip.markers())
            if (m->timecode() == sec(seconds))
                return m;
        return nullptr;
    }
};

// The review screen's state without loading anything: the timeline works on the clip alone.
std::unique_ptr<ClipDetailState> detailFor(Clip &clip, double width = 600)
{
    auto detail =
        std::make_unique<ClipDetailState>(&clip, QUrl(), nullptr, ClipDetailState::Options{});
    detail->timeline()->setWidth(width);
    return detail;
}

// A drag through `xs`, started at the first.
void dragThrough(ClipTimelineState &timeline, const QList<double> &xs)
{
    for (double x : xs.mid(1))
        timeline.drag(xs.first(), x);
    timeline.endDrag();
}

} // namespace

// The review timeline's drags, clicks and shields on clips of every kind, 600 points for 60 s
// unless a case says otherwise (a second is 10 points).
class TestReviewTimeline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A handle that would come within 1 s of the other stops where it last was valid.
    void theInHandleStopsAtItsLastValidPlace()
    {
        TimelineClip c(60, 0, 30);
        auto detail = detailFor(c.clip);
        ClipTimelineState &timeline = *detail->timeline();
        QSignalSpy dragging(&timeline, &ClipTimelineState::draggingChanged);
        timeline.drag(0, 100);
        QCOMPARE(timeline.dragging(), Target::InPoint);
        for (double x : {250.0, 285.0, 290.0, 295.0, 320.0, 400.0})
            timeline.drag(0, x);
        QCOMPARE(c.clip.trimIn(), sec(29));
        QCOMPARE(c.clip.trimIn().timescale, 600);
        // Coming back, it follows again.
        timeline.drag(0, 270);
        QCOMPARE(c.clip.trimIn(), sec(27));
        timeline.endDrag();
        QCOMPARE(timeline.dragging(), Target::None);
        QCOMPARE(dragging.count(), 2);

        // The whole drag is one step.
        QCOMPARE(detail->editor()->undoStack().count(), 1);
        detail->editor()->undo();
        QCOMPARE(c.clip.trimIn(), sec(0));
    }

    void theOutHandleNeverComesWithinASecondOfTheIn()
    {
        TimelineClip c(60, 10, 30);
        auto detail = detailFor(c.clip);
        // It stays where it last was valid, at 20 s, not at the limit of 11 s.
        dragThrough(*detail->timeline(), {300, 200, 105, 20});
        QCOMPARE(c.clip.trimOut(), sec(20));
        TimelineClip d(60, 10, 30);
        auto other = detailFor(d.clip);
        // Straight to the left of in + 1 s: nothing changes, no step.
        dragThrough(*other->timeline(), {300, 105});
        QCOMPARE(d.clip.trimOut(), sec(30));
        QVERIFY(!other->editor()->canUndo());
    }

    // The target is chosen at the first change and kept, over other handles and markers.
    void aDragKeepsItsTarget()
    {
        TimelineClip c(60, 10, 30, {20});
        auto detail = detailFor(c.clip);
        dragThrough(*detail->timeline(), {300, 250, 200, 150});
        QCOMPARE(c.clip.trimOut(), sec(15));
        QCOMPARE(c.marker(20)->timecode(), sec(20));
        // A start too far from anything moves nothing, also when the pointer then passes a
        // handle.
        dragThrough(*detail->timeline(), {450, 300, 150, 100});
        QCOMPARE(c.clip.trimIn(), sec(10));
        QCOMPARE(c.clip.trimOut(), sec(15));
    }

    void aMarkerGoesAnywhereOnTheStrip()
    {
        TimelineClip c(60, 10, 30, {20, 25});
        auto detail = detailFor(c.clip);
        ClipTimelineState &timeline = *detail->timeline();
        Marker *marker = c.marker(20);
        timeline.drag(200, 230);
        QCOMPARE(timeline.dragging(), Target::Marker);
        QCOMPARE(timeline.draggedMarker(), marker);
        QVERIFY(timeline.shields()[0].isDragged);
        timeline.drag(200, 700);
        QCOMPARE(marker->timecode(), sec(60));
        // Outside the trim range it draws as out of range; it is the later shield now.
        QVERIFY(!timeline.shields().last().inRange);
        QCOMPARE(timeline.shields().last().x, 600.0);
        timeline.drag(200, -50);
        QCOMPARE(marker->timecode(), sec(0));
        timeline.endDrag();
        QCOMPARE(detail->editor()->undoStack().count(), 1);
        detail->editor()->undo();
        QCOMPARE(marker->timecode(), sec(20));
    }

    // An out point of zero: the range reaches the right end and the in handle the end less 1 s.
    void aClipWithoutAnOutPoint()
    {
        TimelineClip c(60, 5, 0, {3, 10, 50});
        auto detail = detailFor(c.clip);
        ClipTimelineState &timeline = *detail->timeline();
        QCOMPARE(timeline.inX(), 50.0);
        QCOMPARE(timeline.outX(), 600.0);
        QList<bool> inRange;
        for (const MarkerShield &shield : timeline.shields())
            inRange << shield.inRange;
        QCOMPARE(inRange, (QList<bool>{false, true, true}));
        // From the in handle, past the marker at 10 s that lies 50 points away.
        timeline.drag(50, 300);
        timeline.drag(50, 590);
        QCOMPARE(c.clip.trimIn(), sec(59));
        timeline.drag(50, 596);
        QCOMPARE(c.clip.trimIn(), sec(59));
        timeline.endDrag();
    }

    void theStripsLengthWithoutRecordingTimes_data()
    {
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<QList<double>>("markers");
        QTest::addColumn<double>("total");
        QTest::newRow("the out point") << 12.0 << QList<double>{20} << 12.0;
        QTest::newRow("the last marker") << 0.0 << QList<double>{4, 0.5} << 4.0;
        QTest::newRow("at least a second") << 0.0 << QList<double>{0.3} << 1.0;
        QTest::newRow("nothing: a second") << 0.0 << QList<double>{} << 1.0;
    }
    void theStripsLengthWithoutRecordingTimes()
    {
        QFETCH(double, trimOut);
        QFETCH(QList<double>, markers);
        QFETCH(double, total);
        TimelineClip c(0, 0, trimOut, markers);
        auto detail = detailFor(c.clip);
        QCOMPARE(detail->timeline()->totalSeconds(), total);
    }

    // Geometry follows every change, and nothing is drawn or dragged without width.
    void geometryFollowsTheClip()
    {
        TimelineClip c(60, 10, 30, {20});
        auto detail = detailFor(c.clip, 0);
        ClipTimelineState &timeline = *detail->timeline();
        QVERIFY(!timeline.isUsable());
        QVERIFY(timeline.shields().isEmpty());
        timeline.drag(100, 200);
        QCOMPARE(timeline.dragging(), Target::None);
        QSignalSpy changed(&timeline, &ClipTimelineState::geometryChanged);
        timeline.setWidth(300);
        QCOMPARE(timeline.inX(), 50.0);
        QCOMPARE(timeline.outX(), 150.0);
        c.clip.setTrimOut(sec(45));
        QCOMPARE(timeline.outX(), 225.0);
        setMarkerTime(*c.marker(20), sec(40));
        QCOMPARE(timeline.shields().first().x, 200.0);
        QVERIFY(changed.count() >= 3);
        // A click without a player does nothing, and does not fail.
        timeline.tap(200);
    }

    // The marker list moves rows rather than making them anew, so a note field being typed in
    // stays; equal times keep the clip's order.
    void theMarkerListMovesRows()
    {
        TimelineClip c(60, 0, 60, {10, 20, 30});
        ClipMarkers markers(&c.clip);
        QSignalSpy moved(&markers, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&markers, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&markers, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&markers, &QAbstractItemModel::modelReset);
        Marker *first = c.marker(10);
        setMarkerTime(*first, sec(25));
        QCOMPARE(markers.sorted(), (QList<Marker *>{c.marker(20), first, c.marker(30)}));
        QCOMPARE(moved.count(), 1);
        auto *added = new Marker(sec(20).value, 600, QString(), &c.clip);
        added->setClip(&c.clip);
        QCOMPARE(markers.sorted(), (QList<Marker *>{c.marker(20), added, first, c.marker(30)}));
        QCOMPARE(inserted.count(), 1);
        delete c.marker(30);
        QCOMPARE(markers.rowCount(), 3);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(markers.data(markers.index(1), ClipMarkers::MarkerRole).value<Marker *>(), added);
    }
};

QTEST_GUILESS_MAIN(TestReviewTimeline)
#include "tst_reviewtimeline.moc"
