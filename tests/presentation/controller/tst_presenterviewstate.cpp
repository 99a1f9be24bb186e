/*
 * Drives a real PresentationController through a two-clip session and checks what
 * PresenterViewState reports beside it. Both clips use one generated grey video, and a manual
 * clock keeps the elapsed time exact however long the playback calls take. The controller is moved
 * first, with start(), seek() and nextClip(), and the view state is read afterwards; the steps
 * build on one another, so their order matters. The text format of the elapsed time is checked
 * separately from a table.
 */
#include "GreyFrames.h"
#include "PresentationStage.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "model/Delay.h"
#include "presentation/PresentationController.h"
#include "presentation/PresenterViewState.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::presentation;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// What the presenter's screen shows, following a real controller: the clips on either side,
// the notes with the next one, and the times on the session's clock.
class TestPresenterViewState : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    // Made once in initTestCase() and shared by both clips; it goes away with the temporary
    // directory.
    QString m_grey; // 4 s, 30 fps

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_grey = m_media.filePath(QStringLiteral("grey.mp4"));
        QVERIFY_OK(makeGreyVideo(m_grey, 4.0, 30, false, QStringLiteral("libx264")));
    }

    // Fractions of a second are cut off, not rounded: 999 ms still reads 0:00. Minutes get a
    // leading zero only after an hour figure, so 65 s is 1:05 but 3725 s is 1:02:05, and a
    // negative time is shown as 0:00.
    void elapsedTimeReadsMinutesThenHours_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "0:00";
        QTest::newRow("not yet a second") << qint64(999) << "0:00";
        QTest::newRow("under a minute") << qint64(59'999) << "0:59";
        QTest::newRow("a minute and five") << qint64(65'000) << "1:05";
        QTest::newRow("under an hour") << qint64(3'599'000) << "59:59";
        QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
        QTest::newRow("an hour and more") << qint64(3'725'000) << "1:02:05";
        QTest::newRow("before the start") << qint64(-5'000) << "0:00";
    }
    void elapsedTimeReadsMinutesThenHours()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PresenterViewState::formatElapsed(Ms(ms)), text);
    }

    void followsTheClipsTheNotesAndTheClock()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        // Notes 1 s and 2.5 s into the trimmed range; one outside it is not shown.
        Clip *first =
            library.addClip(QStringLiteral("Mask"), QStringLiteral("Ana"), {m_grey}, 0.5, 3.5, 4,
                            {{3.0, QStringLiteral("Exhale")},
                             {1.5, QStringLiteral("Eyes up")},
                             {3.9, QStringLiteral("Outside")}});
        Clip *second =
            library.addClip(QStringLiteral("Trim"), QStringLiteral("Ben"), {m_grey}, 0, 1, 4);
        StageRig rig({first, second}, library);
        PresentationController &c = *rig.controller;
        PresenterViewState::Options options;
        // The view state is declared after the rig and so destroyed before it, which keeps this
        // pointer valid.
        options.clock = &rig.clock;
        options.startedAt = QDateTime(QDate(2025, 3, 14), QTime(19, 58, 30));
        PresenterViewState state(&c, options);
        QSignalSpy ticks(&state, &PresenterViewState::timeChanged);

        QVERIFY(!state.hasNextClip());
        QVERIFY(finish(c.start()));
        QCOMPARE(state.currentStudent(), QStringLiteral("Ana"));
        QCOMPARE(state.currentTitle(), QStringLiteral("Mask"));
        QVERIFY(state.hasNextClip());
        QCOMPARE(state.nextStudent(), QStringLiteral("Ben"));
        QCOMPARE(state.nextTitle(), QStringLiteral("Trim"));
        // The notes come back sorted by time though they were added out of order, and they count
        // from the trim's start: 3.0 - 0.5 = 2.5 s, cut to 0:02, at 2.5 / 3.0 of the range.
        QCOMPARE(state.notes().size(), 2);
        QCOMPARE(state.notes()[0].text, QStringLiteral("Eyes up"));
        QCOMPARE(state.notes()[0].timeText, QStringLiteral("0:01"));
        QCOMPARE(state.notes()[1].text, QStringLiteral("Exhale"));
        QCOMPARE(state.notes()[1].timeText, QStringLiteral("0:02"));
        QVERIFY(qAbs(state.notes()[1].fraction - 2.5 / 3.0) < 1e-6);
        QCOMPARE(state.nextNoteIndex(), 0);
        QVERIFY(state.notes()[0].isNext && !state.notes()[1].isNext);

        // Past the first note the second is next; past both, none.
        c.seek(1.8 / 3.0);
        // 1.8 s in lies between the notes at 1.0 and 2.5 s. The index is polled, as it may change
        // only once the event loop has run.
        QTRY_COMPARE(state.nextNoteIndex(), 1);
        QVERIFY(!state.notes()[0].isNext && state.notes()[1].isNext);
        c.seek(1.0);
        QTRY_COMPARE(state.nextNoteIndex(), -1);
        c.seek(0.1);
        QTRY_COMPARE(state.nextNoteIndex(), 0);

        // The times move with the clock, once a second.
        QCOMPARE(state.elapsedText(), QStringLiteral("0:00"));
        // 19:58:30 plus 3725 s (1 h 2 min 5 s) is 21:00:35. The spy has listened since before the
        // start, so exactly 3725 signals also mean that starting and seeking sent none.
        rig.clock.advance(3725s);
        QCOMPARE(state.elapsedText(), QStringLiteral("1:02:05"));
        QCOMPARE(state.clockText(), QLocale().toString(QTime(21, 0, 35), QLocale::ShortFormat));
        QCOMPARE(ticks.size(), 3725);

        // The last clip has no next one; the end card shows no clip.
        QVERIFY(finish(c.nextClip()));
        QCOMPARE(state.currentStudent(), QStringLiteral("Ben"));
        QVERIFY(!state.hasNextClip());
        QVERIFY(state.notes().isEmpty());
        QCOMPARE(state.nextNoteIndex(), -1);
        QVERIFY(finish(c.nextClip()));
        QCOMPARE(c.stateKind(), PresentationStateKind::Ended);
        QCOMPARE(state.currentStudent(), QString());
        QVERIFY(!state.hasNextClip());
    }
};

QTEST_GUILESS_MAIN(TestPresenterViewState)
#include "tst_presenterviewstate.moc"
