#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "PresentationStage.h"
#include "QueueShapeBuilder.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Player.h"
#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Delay.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PresentationController.h"

#include <QSignalSpy>
#include <QTest>
#include <map>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::presentation;
using Kind = PresentationStateKind;

namespace {

using tarnwick::test::finish;

} // namespace

// While a title card shows, its clip waits in a player of its own on the frame at its in
// point; Space only shows that player and lets it play. Frames tell their index (grey levels).
class TestPresentationPreroll : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_long;  // 4 s with sound, 30 fps
    QString m_short; // 2 s without, 30 fps: chapters

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_long = m_media.filePath(QStringLiteral("long.mp4"));
        m_short = m_media.filePath(QStringLiteral("short.mp4"));
        QVERIFY_OK(makeGreyVideo(m_long, 4.0, 30, true, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_short, 2.0, 30, false, QStringLiteral("libx264")));
    }

    void spaceShowsThePrerolledInPointFrame_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("chapters");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<double>("trimOut");
        QTest::newRow("one file") << QStringLiteral("File") << 1 << 1.5 << 2.0;
        QTest::newRow("composition") << QStringLiteral("Composition") << 2 << 0.7 << 2.8;
        QTest::newRow("queue") << QStringLiteral("Queue") << 2 << 0.7 << 2.8;
    }
    void spaceShowsThePrerolledInPointFrame()
    {
        QFETCH(QString, title);
        QFETCH(int, chapters);
        QFETCH(double, trimIn);
        QFETCH(double, trimOut);
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        const QStringList files =
            chapters == 1 ? QStringList{m_long} : QStringList{m_short, m_short};
        Clip *clip = library.addClip(title, QStringLiteral("Student"), files, trimIn, trimOut,
                                     chapters == 1 ? 4 : 2);
        StageRig rig({clip}, library);
        QVERIFY(finish(rig.controller->start()));
        QCOMPARE(rig.controller->stateKind(), Kind::TitleCard);
        QCOMPARE(rig.controller->preparedItem()->isQueue(), title == QLatin1String("Queue"));

        // On the card: paused on the in point's frame, silent, and not yet the clip's player.
        media::Player *prerolled = rig.controller->prerolledPlayer();
        QVERIFY(prerolled);
        QVERIFY(rig.controller->stagePlayers().contains(prerolled));
        QVERIFY(!rig.controller->player());
        const int inPoint = indexAfterSeek(trimIn);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(prerolled), inPoint, 8000);
        QTRY_VERIFY(prerolled->hasFrame());
        QCOMPARE(prerolled->rate(), 0.0);
        QCOMPARE(prerolled->volume(), 0.0);
        QTest::qWait(100);
        QCOMPARE(prerolled->rate(), 0.0);

        // Nothing but that frame was shown.
        FrameLog &frames = rig.framesOf(prerolled);
        const int before = frames.indices.size();
        for (int index : std::as_const(frames.indices))
            QCOMPARE(index, inPoint);

        // Space: the same player, its frame ready at once, and it plays on from there.
        QVERIFY(finish(rig.controller->playOrPause()));
        QCOMPARE(rig.controller->stateKind(), Kind::Playing);
        QCOMPARE(rig.controller->player(), prerolled);
        QVERIFY(rig.controller->isVideoReady());
        QVERIFY(!rig.controller->prerolledPlayer());
        QCOMPARE(rig.shownIndex(prerolled), inPoint);
        QTRY_VERIFY_WITH_TIMEOUT(frames.indices.size() > before, 8000);
        const int first = frames.indices.at(before);
        QVERIFY2(first == inPoint || first == inPoint + 1, qPrintable(QString::number(first)));
        // It plays on from there, the sound rising.
        QTRY_VERIFY_WITH_TIMEOUT(frames.last() > inPoint + 2, 8000);
        QTRY_VERIFY(prerolled->volume() > 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller->stateKind(), Kind::Ended, 10000);
    }

    // Each title card's clip is pre-rolled in a player of its shape that is already there; a
    // clip of the other shape takes the second player. The stage never holds more than two.
    void playersAreReusedTwoAtMost()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        const QStringList chapters{m_short, m_short};
        QList<Clip *> clips{
            library.addClip(QStringLiteral("A"), QString(), {m_long}, 1.0, 1.4, 4),
            library.addClip(QStringLiteral("B"), QString(), {m_long}, 2.0, 2.4, 4),
            library.addClip(QStringLiteral("Q1"), QString(), chapters, 1.2, 2.6, 2),
            library.addClip(QStringLiteral("C"), QString(), {m_long}, 0.5, 0.9, 4),
            library.addClip(QStringLiteral("Q2"), QString(), chapters, 0.3, 2.2, 2),
        };
        const double trimIns[] = {1.0, 2.0, 1.2, 0.5, 0.3};
        StageRig rig(clips, library);
        QVERIFY(finish(rig.controller->start()));
        QList<media::Player *> used;
        for (int i = 0; i < clips.size(); ++i) {
            QCOMPARE(rig.controller->currentClip(), clips[i]);
            media::Player *prerolled = rig.controller->prerolledPlayer();
            QVERIFY(prerolled);
            QCOMPARE(qobject_cast<media::QueuePlayer *>(prerolled) != nullptr,
                     clips[i]->title().startsWith(QLatin1Char('Q')));
            QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(prerolled), indexAfterSeek(trimIns[i]), 8000);
            used << prerolled;
            QVERIFY(rig.playersOnStage() <= 2);
            if (i % 2 == 0) {
                // Started, played a little, then on to the next card.
                QVERIFY(finish(rig.controller->playOrPause()));
                QCOMPARE(rig.controller->player(), prerolled);
                QTRY_VERIFY(rig.shownIndex(prerolled) > indexAfterSeek(trimIns[i]));
            }
            QVERIFY(finish(rig.controller->nextClip()));
        }
        QCOMPARE(rig.controller->stateKind(), Kind::Ended);
        // A and B and C share one player, Q1 and Q2 the other.
        QCOMPARE(used[1], used[0]);
        QCOMPARE(used[3], used[0]);
        QCOMPARE(used[4], used[2]);
        QVERIFY(used[2] != used[0]);
        QTRY_COMPARE(media::PlayerPool::shared().lentCount(), 2);

        // Stopping lets go of them all.
        const QPointer<media::Player> first = used[0];
        const QPointer<media::Player> second = used[2];
        rig.controller->stop();
        QCOMPARE(rig.playersOnStage(), 0);
        const media::PlayerPool &pool = media::PlayerPool::shared();
        QVERIFY((!first || pool.holds(first)) && (!second || pool.holds(second)));
        QCOMPARE(pool.lentCount(), 0);
    }

    // Started before its player has its frame (here: before there is a renderer, which a
    // rendering player waits for), the clip shows the stage until its own frame is up, also
    // in a player that showed another clip before.
    void spaceBeforeThePrerollIsReadyWaitsForTheClipsFrame()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        QList<Clip *> clips{
            library.addClip(QStringLiteral("A"), QString(), {m_long}, 1.0, 1.5, 4),
            library.addClip(QStringLiteral("B"), QString(), {m_long}, 0.2, 0.7, 4),
        };
        StageRig rig(clips, library);
        rig.attachAtOnce = false;
        QSignalSpy ready(rig.controller.get(), &PresentationController::isVideoReadyChanged);
        QVERIFY(finish(rig.controller->start()));
        media::Player *player = rig.controller->prerolledPlayer();
        QVERIFY(player);
        QVERIFY(finish(rig.controller->playOrPause()));
        QCOMPARE(rig.controller->player(), player);
        QVERIFY(!rig.controller->isVideoReady());
        rig.attachRenderers();
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller->isVideoReady(), 8000);
        QCOMPARE(ready.size(), 1);
        QTRY_VERIFY(!rig.framesOf(player).indices.isEmpty());
        const int first = rig.framesOf(player).indices.first();
        QVERIFY2(first == indexAfterSeek(1.0) || first == indexAfterSeek(1.0) + 1,
                 qPrintable(QString::number(first)));

        // The next card's clip goes into the same player; started at once, it is not ready
        // while the player still has the last clip's frame.
        QVERIFY(finish(rig.controller->nextClip()));
        QCOMPARE(rig.controller->prerolledPlayer(), player);
        QVERIFY(finish(rig.controller->playOrPause()));
        QCOMPARE(rig.controller->player(), player);
        QVERIFY(!rig.controller->isVideoReady());
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller->isVideoReady(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shownIndex(player) >= indexAfterSeek(0.2) &&
                                     rig.shownIndex(player) < indexAfterSeek(0.7),
                                 8000);
    }

    // A title card whose clip cannot be played turns into its skipped form before it is
    // started, and the next card is prepared as usual.
    void aPrerollThatFailsSkipsTheCard()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        // One file with an out point builds without reading the file; the player then fails.
        Clip *gone = library.addClip(QStringLiteral("Gone"), QString(),
                                     {m_media.filePath(QStringLiteral("missing.mp4"))}, 0, 3, 4);
        Clip *next = library.addClip(QStringLiteral("Next"), QString(), {m_long}, 1.0, 2.0, 4);
        StageRig rig({gone, next}, library);
        QSignalSpy turned(rig.controller.get(),
                          &PresentationController::isCurrentClipSkippedChanged);
        QVERIFY(finish(rig.controller->start()));
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller->isSkipped(gone), 8000);
        // The card on screen turns, and says so.
        QVERIFY(rig.controller->isCurrentClipSkipped());
        QCOMPARE(turned.size(), 1);
        QCOMPARE(rig.controller->stateKind(), Kind::TitleCard);
        QCOMPARE(rig.controller->currentClip(), gone);
        QVERIFY(!rig.controller->preparedItem());
        QVERIFY(!rig.controller->prerolledPlayer());
        QVERIFY(finish(rig.controller->playOrPause()));
        QCOMPARE(rig.controller->currentClip(), next);
        QVERIFY(!rig.controller->isCurrentClipSkipped());
        QCOMPARE(turned.size(), 2);
        media::Player *prerolled = rig.controller->prerolledPlayer();
        QVERIFY(prerolled);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shownIndex(prerolled), indexAfterSeek(1.0), 8000);
        QVERIFY(!rig.controller->isSkipped(next));
    }
};

QTEST_GUILESS_MAIN(TestPresentationPreroll)
#include "tst_presentationpreroll.moc"
