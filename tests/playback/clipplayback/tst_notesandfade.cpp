/*
 * Checks the calculations behind notes, marker jumps, progress and volume on plain values, without
 * a player or a video. Markers take one path: markersInTrimRange picks and sorts those of a clip,
 * pairNoteEntries joins them by position with a list of times, and the fraction, jump and trigger
 * functions read the resulting entries. Those entries are in time order, and the helper that makes
 * them from plain seconds keeps the order it is given, so lists must be written in ascending
 * order. The volume and progress rules stand apart and need only the elapsed time and the length.
 */
#include "TestTime.h"
#include "model/Clip.h"
#include "model/Drawing.h"
#include "model/Marker.h"
#include "playback/NoteEntries.h"
#include "playback/PlaybackFade.h"

#include <QTest>
#include <memory>
#include <optional>

using namespace tarnwick;
using namespace tarnwick::playback;

namespace {

using tarnwick::test::sec;

// Whole units of the preferred timescale, 600 to the second, so 3000 is 5 s. One unit is the
// smallest step by which a test can miss a trim point.
MediaTime units(qint64 value)
{
    return MediaTime::make(value, MediaTime::kPreferredTimescale);
}

QList<NoteEntry> notesAt(std::initializer_list<double> seconds)
{
    QList<NoteEntry> entries;
    for (double s : seconds)
        entries.append({sec(s), QString::number(s)});
    return entries;
}

// A clip with markers, owning them through Qt parenthood.
struct MarkedClip {
    // Markers are children of the clip and are deleted with it, so pointers to them are good only
    // while this struct lives.
    std::unique_ptr<Clip> clip =
        std::make_unique<Clip>(QStringLiteral("Descent"), QStringLiteral("Ana"), 0);
    Marker *add(qint64 value, const char *text)
    {
        auto *marker =
            new Marker(value, MediaTime::kPreferredTimescale, QString::fromUtf8(text), clip.get());
        // Being the clip's child settles who deletes the marker. The clip it belongs to is set
        // separately.
        marker->setClip(clip.get());
        return marker;
    }
};

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

// The pure rules of note display, marker jumps, progress and the audio fade.
class TestNotesAndFade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notesInsideTheTrimRangeInTimeOrder()
    {
        MarkedClip c;
        c.clip->setTrimIn(units(3000));  // 5 s
        c.clip->setTrimOut(units(6000)); // 10 s
        // Added out of time order, to show that the result is sorted. 2999 and 6001 miss the range
        // by one unit while 3000 and 6000 are in it, so both ends are inclusive. The two at 3600
        // must keep the order they were added in.
        c.add(4200, "late");
        c.add(2999, "just before the in point");
        c.add(3000, "at the in point");
        c.add(6000, "at the out point");
        c.add(6001, "just after the out point");
        c.add(3600, "same time, first");
        c.add(3600, "same time, second");
        QStringList texts;
        for (Marker *m : markersInTrimRange(*c.clip))
            texts << m->noteText();
        QCOMPARE(texts, QStringList({"at the in point", "same time, first", "same time, second",
                                     "late", "at the out point"}));

        // Pairing by position: surplus markers or times are dropped.
        const QList<Marker *> sorted = markersInTrimRange(*c.clip);
        // Five markers meet three times, so the last two markers are dropped. The third time
        // belongs to the third marker even though it equals the second. The reverse case, one
        // marker and two times, gives one entry.
        const QList<NoteEntry> three = pairNoteEntries(sorted, {sec(0), sec(1), sec(1)});
        QCOMPARE(three.size(), 3);
        QCOMPARE(three[2], (NoteEntry{sec(1), QStringLiteral("same time, second")}));
        QCOMPARE(pairNoteEntries(sorted.mid(0, 1), {sec(0), sec(1)}).size(), 1);
    }

    // A marker kept with a drawing holds playback at its note; one whose stored drawing cannot
    // be read shows its note as a plain one, as does a marker without.
    void notesCarryTheirMarkersDrawings()
    {
        MarkedClip c;
        c.clip->setTrimOut(units(6000));
        const Drawing ring{{{DrawingTool::Ellipse,
                             DrawingColour::Red,
                             {QPointF(0.25, 0.25), QPointF(0.75, 0.75)}}}};
        c.add(600, "kept")->setDrawing(drawingToText(ring));
        // This text names a tool that is not known, and the next one a version that is not. Both
        // are read as an empty drawing and neither loses its note text.
        c.add(1200, "damaged")->setDrawing(QStringLiteral(R"({"v":1,"strokes":[{"tool":"x"}]})"));
        c.add(1800, "newer")->setDrawing(QStringLiteral(R"({"v":9,"strokes":[]})"));
        c.add(2400, "plain");
        const QList<NoteEntry> entries =
            pairNoteEntries(markersInTrimRange(*c.clip), {sec(1), sec(2), sec(3), sec(4)});
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].drawing, ring);
        QVERIFY(entries[0].holdsPlayback());
        for (qsizetype k = 1; k < 4; ++k) {
            QVERIFY(entries[k].drawing.isEmpty());
            QVERIFY(!entries[k].holdsPlayback());
        }
        QCOMPARE(entries[1].text, QStringLiteral("damaged"));
    }

    void aResetTrimSelectsNoNotes()
    {
        // The builder gives no marker times without an out point, so nothing pairs.
        MarkedClip c;
        c.add(0, "at zero");
        c.add(600, "later");
        // With no trim set, the range holds only the marker at zero. Once the in point is moved to
        // 2 s with still no out point, that one falls out as well.
        QCOMPARE(markersInTrimRange(*c.clip).size(), 1);
        QVERIFY(pairNoteEntries(markersInTrimRange(*c.clip), {}).isEmpty());
        c.clip->setTrimIn(units(1200));
        QVERIFY(markersInTrimRange(*c.clip).isEmpty());
    }

    void fractionsOfTheTrimmedRange()
    {
        const QList<NoteEntry> entries = notesAt({7.5, 12.5});
        // A fraction is the time less the range start, over the length: (7.5 - 5) / 10 is 0.25 and
        // (12.5 - 5) / 10 is 0.75.
        QCOMPARE(markerFractions(entries, sec(5), 10.0, false), (QList<double>{0.25, 0.75}));
        QVERIFY(markerFractions(entries, sec(5), 10.0, true).isEmpty());
        // A length of zero gives an empty list instead of a division by zero.
        QVERIFY(markerFractions(entries, sec(5), 0.0, false).isEmpty());
        // Unclamped, as the builder's times may lie outside by rounding.
        QCOMPARE(markerFractions(notesAt({4}), sec(5), 10.0, false), (QList<double>{-0.1}));
    }

    void markerJumps_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<std::optional<double>>("previous");
        QTest::addColumn<std::optional<double>>("next");
        // Notes at 10 s and 20 s.
        QTest::newRow("5 s") << 5.0 << std::optional<double>() << std::optional<double>(10);
        // A note 0.3 s ahead is still the next one, but at 9.9 s the note only 0.1 s ahead is
        // passed over for the one at 20 s. Without that margin, a jump that lands just short of
        // its note would lead to the same note again.
        QTest::newRow("9.7 s") << 9.7 << std::optional<double>() << std::optional<double>(10);
        QTest::newRow("9.9 s") << 9.9 << std::optional<double>() << std::optional<double>(20);
        QTest::newRow("10 s") << 10.0 << std::optional<double>(10) << std::optional<double>(20);
        QTest::newRow("11 s") << 11.0 << std::optional<double>(10) << std::optional<double>(20);
        QTest::newRow("13 s") << 13.0 << std::optional<double>(10) << std::optional<double>(20);
        QTest::newRow("19.9 s") << 19.9 << std::optional<double>(10) << std::optional<double>();
        // Only 1 s after the note at 20 s, going back skips it and reaches 10 s, while at 25 s it
        // goes to 20 s. At 10 s and 11 s there is no earlier note to skip to, so the near one is
        // used after all.
        QTest::newRow("21 s") << 21.0 << std::optional<double>(10) << std::optional<double>();
        QTest::newRow("25 s") << 25.0 << std::optional<double>(20) << std::optional<double>();
    }

    void markerJumps()
    {
        QFETCH(double, now);
        QFETCH(std::optional<double>, previous);
        QFETCH(std::optional<double>, next);
        const QList<NoteEntry> entries = notesAt({10, 20});
        const std::optional<MediaTime> back = previousMarkerTime(entries, sec(now));
        const std::optional<MediaTime> ahead = nextMarkerTime(entries, sec(now));
        QCOMPARE(back.has_value(), previous.has_value());
        // Whether there is a value is compared first, since reading an empty optional is
        // undefined.
        if (back)
            QCOMPARE(*back, sec(*previous));
        QCOMPARE(ahead.has_value(), next.has_value());
        if (ahead)
            QCOMPARE(*ahead, sec(*next));
    }

    void noteShownAtACrossingOrTick()
    {
        QList<NoteEntry> entries = notesAt({1, 2, 2, 3});
        entries[1].text = QStringLiteral("first at 2");
        entries[2].text = QStringLiteral("second at 2");
        QVERIFY(!noteAtOrBefore(entries, sec(0.5)));
        // The result is an index into the entries, not a time, so two notes at one time can be
        // told apart. The later of the pair wins.
        QCOMPARE(noteAtOrBefore(entries, sec(2)), 2);

        // One second before zero and so earlier than every note here, it stands for no note having
        // been shown yet.
        const MediaTime never = units(-600);
        QCOMPARE(noteToTrigger(entries, sec(2.01), never), 2); // the later of two at one time
        QCOMPARE(noteToTrigger(entries, sec(3.5), never), 3);  // several passed: the latest
        // The latest note at or before 2.5 s is the one at 2 s, which is not later than the last
        // shown time, so nothing is triggered twice.
        QVERIFY(!noteToTrigger(entries, sec(2.5), sec(2)));    // already shown
        QCOMPARE(noteToTrigger(entries, sec(3), sec(2)), 3);
        // After a backward seek the last shown time lies before the new position.
        QCOMPARE(noteToTrigger(entries, sec(1.05), sec(1) - units(60)), 0);
        QVERIFY(!noteToTrigger({}, sec(1), never));
    }

    void volumeAndProgress_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("progress");
        QTest::newRow("start") << 0.0 << 10.0 << 0.0 << 0.0;
        QTest::newRow("0.5 s in") << 0.5 << 10.0 << 0.5 << 0.05;
        QTest::newRow("in between") << 5.0 << 10.0 << 1.0 << 0.5;
        QTest::newRow("1 s in") << 1.0 << 10.0 << 1.0 << 0.1;
        // Volume rises over the first second and falls over the last one: 0.25 s before the end
        // gives 0.25. Progress is simply elapsed over duration, 9.75 / 10.
        QTest::newRow("0.25 s before the end") << 9.75 << 10.0 << 0.25 << 0.975;
        QTest::newRow("at the end") << 10.0 << 10.0 << 0.0 << 1.0;
        // Elapsed times outside the clip are clamped, so volume does not go below 0, and progress
        // stays between 0 and 1.
        QTest::newRow("before the start") << -0.4 << 10.0 << 0.0 << 0.0;
        QTest::newRow("past the end") << 10.5 << 10.0 << 0.0 << 1.0;
        QTest::newRow("0.6 s clip, 0.3 s in") << 0.3 << 0.6 << 0.3 << 0.5;
        // In a clip shorter than the one second rise, the rise goes first and the fall is not
        // applied: at the end the volume is 0.6, not 0.
        QTest::newRow("0.6 s clip, at its end") << 0.6 << 0.6 << 0.6 << 1.0;
    }

    void volumeAndProgress()
    {
        QFETCH(double, elapsed);
        QFETCH(double, duration);
        QFETCH(double, volume);
        QFETCH(double, progress);
        ProgressTick tick;
        QVERIFY(progressTick(elapsed, duration, &tick));
        QCOMPARE(tick.volume, volume);
        QCOMPARE(tick.progress, progress);
    }

    void noProgressWithoutALength()
    {
        // Filled with values of its own so that the last two checks can show that a refused call
        // leaves the tick untouched. A caller may keep using the earlier values when false comes
        // back.
        ProgressTick tick{0.3, 0.7};
        QVERIFY(!progressTick(1.0, 0.0, &tick));
        // NaN compares false with everything, so a plain range check can let it through. It must
        // be refused like a missing length.
        QVERIFY(!progressTick(qQNaN(), 10.0, &tick));
        QCOMPARE(tick.progress, 0.3);
        QCOMPARE(tick.volume, 0.7);
    }
};

QTEST_GUILESS_MAIN(TestNotesAndFade)
#include "tst_notesandfade.moc"
