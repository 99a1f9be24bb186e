/*
 * Feeds plain numbers to free functions and small value types and compares what comes back, with
 * no store or window involved. Most tests come in pairs: a method ending in _data fills a table,
 * and Qt Test runs its partner once per row. Times are written as seconds and become media times
 * through sec where a rule takes those. Rules that may refuse a change return an optional, which
 * secondsOr flattens to -1 so that one number column can hold both outcomes. The tests share no
 * state and can run in any order.
 */
#include "TestTime.h"
#include "model/Clip.h"
#include "model/Segment.h"
#include "review/ClipTimeFormat.h"
#include "review/PlayerHeight.h"
#include "review/TimelineGeometry.h"
#include "review/TrimRules.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace tarnwick;
using namespace tarnwick::review;

namespace {

using tarnwick::test::sec;

// None, or the seconds of a time.
double secondsOr(const std::optional<MediaTime> &t, double none = -1)
{
    return t ? t->seconds() : none;
}

using Kind = DragPick::Kind;

} // namespace

// Needed for the Kind column in dragPickUp_data. The macro stands outside the namespaces, so the
// type is given by its full name.
Q_DECLARE_METATYPE(tarnwick::review::DragPick::Kind)

// The review screen's rules as plain functions: the player height and the divider, the
// timeline's geometry and drag decisions, the time format, and the trim buttons.
class TestReviewRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down one order of limits: first leave 60 of the available height free, then
    // never go below 120. For 300 stored in 150 the first limit gives 90 and the second lifts it
    // to 120, so the later limit wins.
    void playerHeight_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("drawn");
        QTest::newRow("too tall for the room: 60 stay free") << 600.0 << 500.0 << 440.0;
        QTest::newRow("no room for both rules: 120 wins") << 300.0 << 150.0 << 120.0;
        QTest::newRow("fits as stored") << 300.0 << 800.0 << 300.0;
        QTest::newRow("stored below the least") << 80.0 << 800.0 << 120.0;
        // The border case: 500 less 60 is exactly the stored 440, so nothing is cut.
        QTest::newRow("exactly what leaves 60") << 440.0 << 500.0 << 440.0;
    }
    void playerHeight()
    {
        QFETCH(double, stored);
        QFETCH(double, available);
        QFETCH(double, drawn);
        QCOMPARE(fittedPlayerHeight(stored, available), drawn);
    }

    // A drag follows the pointer from the height stored when it began; the next drag starts
    // from what the first stored.
    void dividerDragsStartFromTheStoredHeight()
    {
        const double available = 800;
        double stored = 300;
        DividerDrag drag;
        // Each move hands over the height as stored by the move before, while translation counts
        // from the start of the drag. DividerDrag therefore has to hold on to the first height it
        // was given.
        const auto move = [&](double translation) {
            stored = fittedPlayerHeight(drag.change(stored, translation), available);
        };
        move(20);
        // Gives 300 + 50 = 350. Adding to the 320 that the first move stored would give 370.
        move(50);
        QCOMPARE(stored, 350.0);
        drag.end();
        QVERIFY(!drag.isActive());
        // After end the next change reads the stored height afresh, so this is 350 + 10.
        move(10);
        QCOMPARE(stored, 360.0);
        drag.end();
    }

    // 600 stored with room for 440: the drag starts from 600, so it must pass 160 points
    // upwards before the player shrinks.
    void anOversizedHeightShrinksOnlyPastTheRoom_data()
    {
        QTest::addColumn<double>("translation");
        QTest::addColumn<double>("stored");
        QTest::newRow("up 100: 500 asked, 440 stored") << -100.0 << 440.0;
        QTest::newRow("up 150") << -150.0 << 440.0;
        // 600 less 160 is exactly the 440 there is room for, the last translation without a
        // visible effect. At 170 the 430 asked for fits and is stored as it is.
        QTest::newRow("up 160") << -160.0 << 440.0;
        QTest::newRow("up 170: now it shrinks") << -170.0 << 430.0;
        QTest::newRow("up 500: never under 120") << -500.0 << 120.0;
    }
    void anOversizedHeightShrinksOnlyPastTheRoom()
    {
        QFETCH(double, translation);
        QFETCH(double, stored);
        const double available = 500;
        double height = 600;
        DividerDrag drag;
        // Through the smaller moves first: only the first change reads the stored height.
        for (double t = -10; t > translation; t -= 10)
            height = fittedPlayerHeight(drag.change(height, t), available);
        height = fittedPlayerHeight(drag.change(height, translation), available);
        QCOMPARE(height, stored);
        // Fitting a height that already fits changes nothing, so what is stored is also what gets
        // drawn.
        QCOMPARE(fittedPlayerHeight(height, available), stored);
    }

    // There is no hours field, so minutes run on: 3725.25 s is 62 whole minutes and 5.25 s.
    // Negative, infinite and not-a-number input all show as zero.
    void formatTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00.00";
        QTest::newRow("75.5 s") << 75.5 << "01:15.50";
        QTest::newRow("minutes past 59") << 3725.25 << "62:05.25";
        QTest::newRow("hundredths truncated") << 0.999 << "00:00.99";
        // Hundredths are cut off, not rounded; rounding 59.999 would carry into the next minute.
        QTest::newRow("just before a minute") << 59.999 << "00:59.99";
        QTest::newRow("negative") << -1.0 << "00:00.00";
        QTest::newRow("not a number") << std::nan("") << "00:00.00";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "00:00.00";
    }
    void formatTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatClipTime(seconds), text);
    }

    // The sources are tried in order: recorded length, out point, last marker, each only if it is
    // above zero. The result never falls below 1 s, so a scale built on it has no zero length.
    void totalSeconds_data()
    {
        QTest::addColumn<double>("recorded");
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<QList<double>>("markers");
        QTest::addColumn<double>("total");
        // A marker at 70 s does not stretch the strip, because the recorded 60 s decide as soon as
        // they are known.
        QTest::newRow("recorded length") << 60.0 << 30.0 << QList<double>{70} << 60.0;
        QTest::newRow("no recording length: the out point")
            << 0.0 << 30.0 << QList<double>{} << 30.0;
        QTest::newRow("nothing but markers: the last one")
            << 0.0 << 0.0 << QList<double>{5, 12} << 12.0;
        QTest::newRow("an early last marker: at least 1 s")
            << 0.0 << 0.0 << QList<double>{0.4} << 1.0;
        QTest::newRow("nothing at all") << 0.0 << 0.0 << QList<double>{} << 1.0;
        // The negative length is passed over just like a zero, and the out point of 20 s takes its
        // place.
        QTest::newRow("times backwards count as none") << -5.0 << 20.0 << QList<double>{} << 20.0;
    }
    void totalSeconds()
    {
        QFETCH(double, recorded);
        QFETCH(double, trimOut);
        QFETCH(QList<double>, markers);
        QFETCH(double, total);
        QCOMPARE(timelineTotalSeconds(recorded, trimOut, markers), total);
    }

    void positionsOnTheStrip()
    {
        const TimelineScale scale{60, 600};
        QVERIFY(scale.isUsable());
        // A strip without width or without length cannot turn seconds into points or back, so
        // either zero makes the scale unusable.
        QVERIFY(!TimelineScale({60, 0}).isUsable());
        QVERIFY(!TimelineScale({0, 600}).isUsable());
        QCOMPARE(scale.inX(0), 0.0);
        QCOMPARE(scale.inX(10), 100.0);
        // The in handle is not kept on the strip; the out handle and the shields are.
        QCOMPARE(scale.inX(70), 700.0);
        QCOMPARE(scale.outX(30), 300.0);
        QCOMPARE(scale.outX(90), 600.0);
        // An out point of zero means that none is set, so its handle rests at the right end and
        // not at the left.
        QCOMPARE(scale.outX(0), 600.0);
        QCOMPARE(scale.markerX(-5), 0.0);
        QCOMPARE(scale.markerX(70), 600.0);
        // Positions off the strip are pulled to its ends before they become times, so the pointer
        // never yields less than 0 or more than 60 s.
        QCOMPARE(scale.secondsAt(-20), 0.0);
        QCOMPARE(scale.secondsAt(650), 60.0);
        QCOMPARE(scale.secondsAt(150), 15.0);
        // An out point of zero is no out point: everything at or after the in point is in.
        QVERIFY(isMarkerInRange(59, 10, 0));
        QVERIFY(!isMarkerInRange(9.9, 10, 0));
        // Both ends of the range belong to it: a marker exactly at the out point still counts as
        // inside.
        QVERIFY(isMarkerInRange(20, 10, 20));
        QVERIFY(!isMarkerInRange(20.1, 10, 20));
    }

    // Strip 600 points wide for 60 s: a second is 10 points.
    void dragPickUp_data()
    {
        // The marker column is an index into the list, or -1 when the pick is a handle or nothing.
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<QList<double>>("markers");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("marker");
        QTest::newRow("middle, handles far away")
            << 300.0 << 0.0 << 60.0 << QList<double>{} << Kind::None << -1;
        // 31.2 s lies at 312, 12 points from the pointer, and is picked; in the next row 31.3 s
        // lies at 313, and a distance of exactly 13 is already too far.
        QTest::newRow("middle, a marker within 13")
            << 300.0 << 0.0 << 60.0 << QList<double>{31.2} << Kind::Marker << 0;
        QTest::newRow("middle, the marker 13 away")
            << 300.0 << 0.0 << 60.0 << QList<double>{31.3} << Kind::None << -1;
        // The handles lie at 100 and 108, so 105 is 5 from the in handle and 3 from the out
        // handle. At 104 both are 4 away and the in handle wins.
        QTest::newRow("handles 8 apart, nearer the out")
            << 105.0 << 10.0 << 10.8 << QList<double>{} << Kind::OutPoint << -1;
        QTest::newRow("handles 8 apart, a tie: the in handle")
            << 104.0 << 10.0 << 10.8 << QList<double>{} << Kind::InPoint << -1;
        QTest::newRow("only the out handle near")
            << 590.0 << 0.0 << 60.0 << QList<double>{} << Kind::OutPoint << -1;
        QTest::newRow("no out point: its handle at the right end")
            << 595.0 << 0.0 << 0.0 << QList<double>{} << Kind::OutPoint << -1;
        QTest::newRow("a marker nearer than the handle")
            << 104.0 << 10.0 << 60.0 << QList<double>{10.5} << Kind::Marker << 0;
        // The marker at 108 and the in handle at 100 are both 4 away, and a tie goes to the
        // handle. A marker has to be strictly nearer, as in the row above with 1 against 4.
        QTest::newRow("a marker as near as the handle: the handle")
            << 104.0 << 10.0 << 60.0 << QList<double>{10.8} << Kind::InPoint << -1;
        QTest::newRow("two markers equally near: the earlier")
            << 300.0 << 0.0 << 60.0 << QList<double>{29.5, 30.5} << Kind::Marker << 0;
        QTest::newRow("the nearest of several markers")
            << 300.0 << 0.0 << 60.0 << QList<double>{29, 30.2, 31} << Kind::Marker << 1;
        // The in point lies at 610, 10 away, and the out handle at 600, right under the pointer.
        // Were the in point kept on the strip, both would be at 600 and the tie would go to the in
        // handle.
        QTest::newRow("an in point past the strip is measured unclamped")
            << 600.0 << 61.0 << 0.0 << QList<double>{} << Kind::OutPoint << -1;
    }
    void dragPickUp()
    {
        QFETCH(double, startX);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(QList<double>, markers);
        QFETCH(Kind, kind);
        QFETCH(int, marker);
        const DragPick pick = pickDragTarget({60, 600}, startX, in, out, markers);
        QCOMPARE(pick.kind, kind);
        QCOMPARE(pick.marker, marker);
    }

    void clickOnAMarker_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QList<double>>("markers");
        QTest::addColumn<int>("hit");
        // The markers lie at 100 and 105, so the later one is nearer to 103, yet the first within
        // reach is taken. This differs from picking up a drag, where the nearest marker wins.
        QTest::newRow("two overlapping shields: the earlier")
            << 103.0 << QList<double>{10, 10.5} << 0;
        QTest::newRow("only the later within 12") << 113.0 << QList<double>{10, 10.5} << 1;
        // The reach of 12 includes its border, unlike the 13 of a drag. At 113 in the row above,
        // the first marker is 13 away and out of reach, the second only 8.
        QTest::newRow("12 away still hits") << 112.0 << QList<double>{10} << 0;
        QTest::newRow("nothing near") << 300.0 << QList<double>{10, 50} << -1;
        // The shield is drawn at the end, but the click measures where the time lies.
        QTest::newRow("a marker past the end is not at the end")
            << 600.0 << QList<double>{70} << -1;
    }
    void clickOnAMarker()
    {
        QFETCH(double, x);
        QFETCH(QList<double>, markers);
        QFETCH(int, hit);
        QCOMPARE(tappedMarker({60, 600}, x, markers).value_or(-1), hit);
        // On a strip without width no click hits anything, whatever the row's markers are.
        QVERIFY(!tappedMarker({60, 0}, x, markers));
    }

    // What each handle and a marker take from a drag to `seconds` on a 60 s strip.
    void dragClamps_data()
    {
        // Handles and markers treat a bad position differently. A handle that would come closer
        // than 1 s to the other one refuses the move, while a marker is pulled to the nearest end
        // of the strip.
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<double>("result"); // -1: unchanged
        QTest::newRow("in, 1 s before the out point") << "in" << 29.0 << 0.0 << 30.0 << 29.0;
        QTest::newRow("in, closer than 1 s") << "in" << 29.5 << 0.0 << 30.0 << -1.0;
        QTest::newRow("in, past the out point") << "in" << 40.0 << 0.0 << 30.0 << -1.0;
        // Without an out point the end of the strip takes its place as the limit, so 60 less 1
        // allows 59 and refuses 59.5.
        QTest::newRow("in, no out point: up to the end less 1 s")
            << "in" << 59.0 << 0.0 << 0.0 << 59.0;
        QTest::newRow("in, no out point, closer") << "in" << 59.5 << 0.0 << 0.0 << -1.0;
        QTest::newRow("out, 1 s after the in point") << "out" << 11.0 << 10.0 << 30.0 << 11.0;
        QTest::newRow("out, closer than 1 s") << "out" << 10.5 << 10.0 << 30.0 << -1.0;
        QTest::newRow("out, left of the in point") << "out" << 5.0 << 10.0 << 30.0 << -1.0;
        // Only the gap to the in point makes the out handle refuse; past the right end it is held
        // at 60 instead.
        QTest::newRow("out, past the end: the end") << "out" << 75.0 << 10.0 << 30.0 << 60.0;
        QTest::newRow("marker past the right end") << "marker" << 75.0 << 10.0 << 30.0 << 60.0;
        QTest::newRow("marker past the left end") << "marker" << -3.0 << 10.0 << 30.0 << 0.0;
        // The trim range does not bind a marker: 45 s stays although the out point is at 30.
        QTest::newRow("marker outside the trim range") << "marker" << 45.0 << 10.0 << 30.0 << 45.0;
    }
    void dragClamps()
    {
        QFETCH(QString, target);
        QFETCH(double, seconds);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        QFETCH(double, result);
        const double total = 60;
        double got = -1;
        if (target == QLatin1String("in"))
            got = secondsOr(draggedInPoint(seconds, total, sec(trimOut)));
        else if (target == QLatin1String("out"))
            got = secondsOr(draggedOutPoint(seconds, total, sec(trimIn)));
        else
            got = draggedMarkerTime(seconds, total).seconds();
        QCOMPARE(got, result);
        // Every time a drag makes is at timescale 600.
        if (target == QLatin1String("marker"))
            QCOMPARE(draggedMarkerTime(seconds, total).timescale, 600);
    }

    // "Set In" and "Set Out" at the player's position `now`.
    void trimButtons_data()
    {
        // The buttons keep the same gap of at least 1 s: with the out point at 8.5, a position of
        // 7.5 is taken and 8 is refused.
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<double>("clipDuration");
        QTest::addColumn<double>("result"); // -1: nothing changes
        QTest::newRow("Set In, half a second before the out point")
            << "in" << 8.0 << 0.0 << 8.5 << 20.0 << -1.0;
        QTest::newRow("Set In, a second before it") << "in" << 7.5 << 0.0 << 8.5 << 20.0 << 7.5;
        QTest::newRow("Set In, no out point: against the clip's end less 1 s")
            << "in" << 19.0 << 0.0 << 0.0 << 20.0 << 19.0;
        QTest::newRow("Set In, no out point, too near the end")
            << "in" << 19.5 << 0.0 << 0.0 << 20.0 << -1.0;
        QTest::newRow("Set Out, half a second after the in point")
            << "out" << 0.5 << 0.0 << 20.0 << 20.0 << -1.0;
        QTest::newRow("Set Out, a second after it") << "out" << 1.0 << 0.0 << 20.0 << 20.0 << 1.0;
        // The out point may lie past the clip's 20 s because setOutPoint is not given the duration
        // at all; only setInPoint uses that column, for clips without an out point.
        QTest::newRow("Set Out, past the clip: no upper limit")
            << "out" << 30.0 << 5.0 << 20.0 << 20.0 << 30.0;
    }
    void trimButtons()
    {
        QFETCH(QString, button);
        QFETCH(double, now);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        QFETCH(double, clipDuration);
        QFETCH(double, result);
        const std::optional<MediaTime> set =
            button == QLatin1String("in") ? setInPoint(sec(now), sec(trimOut), sec(clipDuration))
                                          : setOutPoint(sec(now), sec(trimIn));
        QCOMPARE(secondsOr(set), result);
    }

    // A reset is possible as soon as either point is something other than zero.
    void resetButtonAndShownOutPoint()
    {
        QVERIFY(!canResetTrim(MediaTime::zero(), MediaTime::zero()));
        QVERIFY(!canResetTrim(sec(0), sec(0)));
        // A newly imported clip: in point 0, out point its full length.
        QVERIFY(canResetTrim(sec(0), sec(20)));
        QVERIFY(canResetTrim(sec(3), MediaTime::zero()));
        // Without an out point of its own the clip shows its full length as the out point; one
        // that is set is shown as it is.
        QCOMPARE(shownOutPoint(MediaTime::zero(), sec(20)), sec(20));
        QCOMPARE(shownOutPoint(sec(12), sec(20)), sec(12));
        // A stored time pair that makes no number is no point at all.
        QVERIFY(!canResetTrim(MediaTime::make(5, 0), MediaTime::make(7, 0)));
        // A timescale of 0 gives no usable number of seconds, so the pair is handled like a
        // missing out point and the length is shown.
        QCOMPARE(shownOutPoint(MediaTime::make(7, 0), sec(20)), sec(20));
    }

    // Both trim points themselves count as inside. An out point of zero lifts the upper limit
    // only, so a marker before the in point is still outside.
    void outsideTheTrimRange_data()
    {
        QTest::addColumn<double>("marker");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::addColumn<bool>("outside");
        QTest::newRow("before the in point") << 5.0 << 10.0 << 30.0 << true;
        QTest::newRow("at the in point") << 10.0 << 10.0 << 30.0 << false;
        QTest::newRow("at the out point") << 30.0 << 10.0 << 30.0 << false;
        QTest::newRow("after the out point") << 31.0 << 10.0 << 30.0 << true;
        QTest::newRow("no out point: nothing after is outside") << 500.0 << 10.0 << 0.0 << false;
        QTest::newRow("no out point, before the in point") << 5.0 << 10.0 << 0.0 << true;
    }
    void outsideTheTrimRange()
    {
        QFETCH(double, marker);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        QFETCH(bool, outside);
        QCOMPARE(isOutsideTrim(sec(marker), sec(trimIn), sec(trimOut)), outside);
    }

    // The recorded length the strip and the trim control measure by: chapters without
    // readable times add nothing.
    void recordedLength()
    {
        Clip clip(QString(), QString(), 0);
        QCOMPARE(recordedSeconds(clip), 0.0);
        QCOMPARE(clipDuration(clip), sec(0));
        // The times are in UTC, so a clock change on the machine running the test cannot alter the
        // lengths.
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        const auto add = [&](const QDateTime &from, const QDateTime &to, qint64 index) {
            auto *segment = new Segment(QStringLiteral("GX%1.MP4").arg(index), from, to, index,
                                        QStringLiteral("avc1"), 48000, 2, &clip);
            segment->setClip(&clip);
        };
        // The first chapter lasts 10.5 s and the second 10 s. The half second between them is not
        // recorded time and stays out of the sum of 20.5.
        add(start, start.addMSecs(10500), 1);
        add(start.addSecs(11), start.addSecs(21), 2);
        // A default QDateTime is invalid, so this chapter has an end but no start and must add 0.
        add(QDateTime(), start, 3);
        QCOMPARE(recordedSeconds(clip), 20.5);
        // 20.5 s at a timescale of 600 is 20.5 × 600 = 12300, which holds the half second exactly.
        QCOMPARE(clipDuration(clip), MediaTime::make(12300, 600));
    }
};

QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_reviewrules.moc"
