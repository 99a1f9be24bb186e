#include "GreyFrames.h"
#include "PresentationStage.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "model/Delay.h"
#include "presentation/PresentationController.h"

#include <QSignalSpy>
#include <QTest>
#include <mpv/client.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::presentation;
using namespace std::chrono_literals;
using Kind = PresentationStateKind;

namespace {

// The speed mpv itself plays at, not only what the player was told.
double mpvSpeed(media::Player *player)
{
    double speed = 0;
    const auto core = player ? player->core() : nullptr;
    if (!core || mpv_get_property(core->handle(), "speed", MPV_FORMAT_DOUBLE, &speed) < 0)
        return -1;
    return speed;
}

// The frames shown from `from` on follow one another without a gap, each the frame of the
// time it was shown at (the time read as the frame arrives may be a frame or two on).
bool framesFollowMediaTime(const FrameLog &log, qsizetype from, int fps, QString *why)
{
    for (qsizetype i = from; i < log.indices.size(); ++i) {
        const int index = log.indices[i];
        const int atTime = expectedIndex(log.times[i].seconds(), fps);
        if (indexDistance(index, atTime) > 2) {
            *why = QStringLiteral("frame %1 shown at %2 s").arg(index).arg(log.times[i].seconds());
            return false;
        }
        if (i > from && indexDistance(index, log.indices[i - 1]) > 1) {
            *why = QStringLiteral("frame %1 after %2").arg(index).arg(log.indices[i - 1]);
            return false;
        }
    }
    return true;
}

double fractionAt(double clipSeconds, double trimIn, double trimOut)
{
    return (clipSeconds - trimIn) / (trimOut - trimIn);
}

} // namespace

// Slow motion, frame steps and the blank stage of the debrief, on grey-level footage whose
// frames tell their index.
class TestPresentationSlowMotion : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_grey30;  // 4 s with sound, 30 fps
    QString m_grey25;  // 4 s without, 25 fps: a frame length other than the default
    QString m_short25; // 2 s without, 25 fps: chapters

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_grey30 = m_media.filePath(QStringLiteral("grey30.mp4"));
        m_grey25 = m_media.filePath(QStringLiteral("grey25.mp4"));
        m_short25 = m_media.filePath(QStringLiteral("short25.mp4"));
        QVERIFY_OK(makeGreyVideo(m_grey30, 4.0, 30, true, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_grey25, 4.0, 25, false, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_short25, 2.0, 25, false, QStringLiteral("libx264")));
    }

    // S: 1× → 0.5× → 0.25× → 1×. mpv plays at the speed, every frame in turn at its own media
    // time; a note crossed at 0.25× shows once, progress follows, and the next clip is at 1×.
    void speedsPlayAtTheirRateAndNotesShowOnce()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        const double trimIn = 0.2;
        const double trimOut = 3.8;
        Clip *clip = library.addClip(QStringLiteral("Fins"), QStringLiteral("Ana"), {m_grey30},
                                     trimIn, trimOut, 4, {{1.5, QStringLiteral("Fins together")}});
        Clip *next = library.addClip(QStringLiteral("Next"), QString(), {m_grey30}, 0.5, 1.5, 4);
        StageRig rig({clip, next}, library);
        PresentationController &c = *rig.controller;
        QSignalSpy notes(&c, &PresentationController::noteShown);
        QVERIFY(finish(c.start()));
        QVERIFY(finish(c.playOrPause()));
        media::Player *player = c.player();
        QVERIFY(player);
        QCOMPARE(c.speed(), 1.0);

        // 0.5×, shown on the stage until its time has passed.
        c.cycleSpeed();
        QCOMPARE(c.speed(), 0.5);
        QVERIFY(c.isSpeedShown());
        rig.clock.advance(1499ms);
        QVERIFY(c.isSpeedShown());
        rig.clock.advance(1ms);
        QVERIFY(!c.isSpeedShown());
        QCOMPARE(player->rate(), 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(mpvSpeed(player), 0.5, 8000);
        FrameLog &frames = rig.framesOf(player);
        qsizetype from = frames.indices.size();
        QTRY_VERIFY_WITH_TIMEOUT(frames.indices.size() >= from + 8, 10000);
        QString why;
        QVERIFY2(framesFollowMediaTime(frames, from + 1, 30, &why), qPrintable(why));

        // 0.25× from before the note.
        c.seek(fractionAt(1.2, trimIn, trimOut));
        c.cycleSpeed();
        QCOMPARE(c.speed(), 0.25);
        QCOMPARE(player->rate(), 0.25);
        QTRY_COMPARE_WITH_TIMEOUT(mpvSpeed(player), 0.25, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentSeconds() > 1.25, 8000);
        notes.clear();
        from = frames.indices.size();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentSeconds() > 1.7, 15000);
        QVERIFY2(framesFollowMediaTime(frames, from + 1, 30, &why), qPrintable(why));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), QStringLiteral("Fins together"));
        QCOMPARE(c.currentNoteText(), QStringLiteral("Fins together"));
        // Progress is where playback is, a tick behind at most.
        QTRY_VERIFY(std::abs(c.playbackProgress() -
                             fractionAt(player->currentSeconds(), trimIn, trimOut)) < 0.02);

        // Pause and play keep the speed; the fourth press is 1× again.
        c.togglePause();
        QCOMPARE(player->rate(), 0.0);
        c.togglePause();
        QCOMPARE(player->rate(), 0.25);
        c.cycleSpeed();
        QCOMPARE(c.speed(), 1.0);
        QCOMPARE(player->rate(), 1.0);
        c.cycleSpeed();
        QCOMPARE(player->rate(), 0.5);

        // Every clip starts at 1×.
        QVERIFY(finish(c.nextClip()));
        QCOMPARE(c.speed(), 1.0);
        QVERIFY(finish(c.playOrPause()));
        QCOMPARE(c.player()->rate(), 1.0);
        QCOMPARE(notes.size(), 1);
    }

    // `,` and `.` while paused land on the previous and next index, by the footage's own
    // frame length (25 fps here), in each shape; a step forward onto a note's start shows it
    // once, a step back lets it show again; progress follows.
    void frameStepsLandOnTheNextAndPreviousIndex_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("chapters");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::newRow("one file") << QStringLiteral("File") << 1 << 0.4 << 3.6;
        QTest::newRow("composition") << QStringLiteral("Composition") << 2 << 0.3 << 3.2;
        QTest::newRow("queue") << QStringLiteral("Queue") << 2 << 0.3 << 3.2;
    }
    void frameStepsLandOnTheNextAndPreviousIndex()
    {
        QFETCH(QString, title);
        QFETCH(int, chapters);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        const QStringList files =
            chapters == 1 ? QStringList{m_grey25} : QStringList{m_short25, m_short25};
        // Frame 25 starts at 1 s.
        Clip *clip = library.addClip(title, QStringLiteral("Ben"), files, trimIn, trimOut,
                                     chapters == 1 ? 4 : 2, {{1.0, QStringLiteral("Kick")}});
        StageRig rig({clip}, library);
        PresentationController &c = *rig.controller;
        QSignalSpy notes(&c, &PresentationController::noteShown);
        QVERIFY(finish(c.start()));
        QTRY_COMPARE_WITH_TIMEOUT(c.frameDuration().seconds(), 1.0 / 25, 8000);
        // Paused at 0.8 s: frame 20.
        c.seek(fractionAt(0.8, trimIn, trimOut));
        QCOMPARE(c.stateKind(), Kind::Playing);
        media::Player *player = c.player();
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(player), 20, 8000);
        QVERIFY(c.canStepFrame());
        notes.clear();

        const auto step = [&](int direction, int expected) {
            c.stepFrame(direction);
            QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(player), expected, 8000);
            QCOMPARE(player->rate(), 0.0);
        };
        for (int index = 21; index <= 27; ++index) {
            step(1, index);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(notes.size() == (index >= 25 ? 1 : 0), qPrintable(QString::number(index)));
        }
        QCOMPARE(c.currentNoteText(), QStringLiteral("Kick"));
        QTRY_VERIFY(std::abs(c.playbackProgress() - fractionAt(27.0 / 25, trimIn, trimOut)) < 0.01);
        for (int index = 26; index >= 24; --index) {
            step(-1, index);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(notes.size(), 1);
        QTRY_VERIFY(std::abs(c.playbackProgress() - fractionAt(24.0 / 25, trimIn, trimOut)) < 0.01);
        step(1, 25);
        QCOMPARE(notes.size(), 2);

        // Playing, there is no step to make.
        c.togglePause();
        QVERIFY(!c.canStepFrame());
        c.stepFrame(1);
        QVERIFY(player->rate() > 0);
        QVERIFY(c.isPlaying());
    }

    // B: the stage blanks, playback pauses and nothing moves it; B again shows the same frame,
    // still paused.
    void blankPausesAndComesBackToTheSameFrame()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        Clip *clip =
            library.addClip(QStringLiteral("Trim"), QStringLiteral("Cai"), {m_grey30}, 0.2, 3.8, 4);
        StageRig rig({clip}, library);
        PresentationController &c = *rig.controller;
        QVERIFY(finish(c.start()));
        QVERIFY(finish(c.playOrPause()));
        media::Player *player = c.player();
        QTRY_VERIFY_WITH_TIMEOUT(rig.shownIndex(player) > expectedIndex(0.5), 8000);

        c.toggleBlank();
        QVERIFY(c.isBlank());
        QVERIFY(!c.isPlaying());
        QCOMPARE(player->rate(), 0.0);
        QVERIFY(!c.canStepFrame());
        // Paused, the frame on screen settles on the position.
        QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(player), expectedIndex(player->currentSeconds()),
                                  8000);
        const MediaTime at = player->currentTime();
        const int shown = rig.shownIndex(player);

        // Nothing but B (and Escape) acts while blank.
        QVERIFY(finish(c.playOrPause()));
        QVERIFY(finish(c.playOrPauseBackward()));
        QVERIFY(finish(c.nextMarker()));
        QVERIFY(finish(c.previousMarker()));
        QVERIFY(finish(c.seekToStartOrPreviousClip()));
        c.togglePause();
        c.seekForward();
        c.seekBack();
        c.cycleSpeed();
        c.stepFrame(1);
        c.seek(0.9);
        QVERIFY(finish(c.nextClip()));
        QCOMPARE(c.stateKind(), Kind::Playing);
        QCOMPARE(player->rate(), 0.0);
        QCOMPARE(player->currentTime(), at);
        QCOMPARE(c.speed(), 1.0);
        QVERIFY(c.isBlank());

        c.toggleBlank();
        QVERIFY(!c.isBlank());
        QCOMPARE(c.player(), player);
        QCOMPARE(player->rate(), 0.0);
        QCOMPARE(player->currentTime(), at);
        QCOMPARE(rig.shownIndex(player), shown);
        // And plays on from there.
        QVERIFY(finish(c.playOrPause()));
        QTRY_VERIFY_WITH_TIMEOUT(indexDistance(rig.shownIndex(player), shown) >= 2, 8000);
    }
};

QTEST_GUILESS_MAIN(TestPresentationSlowMotion)
#include "tst_presentationslowmotion.moc"
