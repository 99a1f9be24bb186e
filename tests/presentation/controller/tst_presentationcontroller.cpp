/*
 * Drives a PresentationController through title cards, playback, notes, seeks, skipped clips, the
 * end card and stop, using small generated videos and the real player. A case files clips in its
 * own OneSessionLibrary, wraps the controller in a Rig, then awaits a command's task with finish()
 * or polls for what playback brings about later. Footage plays in real time, but the controller's
 * delays run on a ManualClock, so they end only when a test advances it. BuildGate holds back
 * finished builds, which lets commands overlap in a chosen order.
 */
#include "PlayerWaits.h"
#include "PresentationFixtures.h"
#include "QueueShapeBuilder.h"
#include "ResultChecks.h"

#include "QuietPlayback.h"
#include "media/Asset.h"
#include "media/Composition.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/PlayerPool.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Delay.h"
#include "model/Drawing.h"
#include "model/Marker.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PresentationController.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <set>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;
using namespace tarnwick::presentation;
using Kind = PresentationStateKind;
using namespace std::chrono_literals;

namespace {

using Options = PresentationController::Options;

// Time for the controllers' delays that only moves when a test moves it: a skipped card
// never moves on by itself while a slow machine builds the next clip.
ManualClock *testClock()
{
    // Made at the first call and not as a global, because its parent, the application object, does
    // not exist before main has created it. The same clock serves later cases too, so tests
    // advance it by differences and do not rely on its reading.
    static ManualClock *clock = new ManualClock(QCoreApplication::instance());
    return clock;
}

// Base options for the cases. With VideoOutput::None a clip loads and plays without a renderer
// attached; a case that needs loading to wait for a renderer changes this to Render.
Options silentOptions()
{
    Options options;
    options.videoOutput = media::VideoOutput::None;
    options.playbackSettings = test::quietPlayback();
    options.clock = testClock();
    return options;
}

using tarnwick::test::finish;

// Holds builds back until the test lets each clip's build finish.
class BuildGate : public QObject {
    Q_OBJECT
public:
    // The clip is entered before the signal goes out, since the waiting builds look it up again as
    // soon as they wake. A release made before the build starts counts as well: that build then
    // passes without waiting.
    void release(Clip *clip)
    {
        m_released.insert(clip);
        Q_EMIT changed();
    }
    // Sends no signal, as nobody has to wake: it affects builds that reach the gate from now on,
    // not one that has already passed.
    void hold(Clip *clip) { m_released.erase(clip); }
    bool isReleased(Clip *clip) const { return m_released.count(clip) > 0; }
Q_SIGNALS:
    // Does not say which clip was released, so each waiting build has to check for its own.
    void changed();

private:
    // Clips that may pass. It starts empty, so each clip is held until it is released. The
    // pointers serve as keys and are not followed.
    std::set<Clip *> m_released;
};

// Builds at once and waits afterwards, so what the gate holds back is the delivery of a finished
// item. The coroutine owns its share of the builder, which therefore lives until the build is over
// even when the controller has gone. A null gate means no waiting; the chapter queue cases use it
// that way.
QCoro::Task<ClipPlaybackItemPtr> gatedBuild(std::shared_ptr<ClipCompositionBuilder> builder,
                                            QPointer<BuildGate> gate, Clip *clip)
{
    auto built = co_await builder->buildItem(clip, clip->markers());
    // A loop, because the signal also comes for other clips. The gate is tested first in each
    // round: the QPointer turns null when the gate is destroyed, and null ends the wait.
    while (gate && !gate->isReleased(clip))
        co_await qCoro(gate.data(), &BuildGate::changed);
    // A failed build becomes a null item, which the controller treats as a clip to skip. This
    // comes after the gate, so a failure is held back like a success.
    if (!built)
        co_return ClipPlaybackItemPtr{};
    co_return std::make_shared<const ClipPlaybackItem>(std::move(*built));
}

// Builds with the real builder, each held back until the gate lets its clip through.
Options gatedOptions(BuildGate &gate, const OneSessionLibrary &library)
{
    // One builder serves all builds of these options; the lambda and each running build share its
    // ownership.
    auto builder = std::make_shared<ClipCompositionBuilder>(library.rootUrl());
    Options options = silentOptions();
    // The gate is captured as a QPointer and not by reference, so a build can tell when the gate
    // no longer exists.
    options.buildItem = [builder, gate = QPointer<BuildGate>(&gate)](Clip *clip) {
        return gatedBuild(builder, gate, clip);
    };
    return options;
}

} // namespace

// Each case makes its own library, clips and controller. The footage files, the shared clock and
// the player pool outlast a case.
class TestPresentationController : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    // Paths filled in by initTestCase. The files lie in m_media, whose destructor removes them,
    // and clips of many cases refer to the same ones.
    PresentationFootage m_footage;

    // A controller over the clips, with its stop calls counted.
    struct Rig {
        std::unique_ptr<PresentationController> controller;
        // Counts calls of the stop callback; the controller's stopped signal is watched separately
        // where it matters.
        int stops = 0;
        Rig(const QList<Clip *> &clips, const OneSessionLibrary &library,
            Options options = silentOptions())
        {
            controller = std::make_unique<PresentationController>(clips, library.rootUrl(),
                                                                  std::move(options));
            // The callback keeps this Rig's address, so a Rig must stay where it was constructed
            // and not be moved.
            controller->setOnStop([this] { ++stops; });
        }
        // Lets `rig->` reach the controller, while `rig.` reaches the helper's own members:
        // `rig->stop()` is a command, `rig.stops` the counter.
        PresentationController *operator->() const { return controller.get(); }
        // Paused on the title card's clip at `seconds` of player time.
        bool pausedAt(double seconds)
        {
            // On a title card a seek starts the clip paused, which creates the player that the
            // next line needs. The 0 is a fraction of the trimmed range, whereas `seconds` is the
            // player's own time: pausedAt(2) on a clip from 0 to 4 s ends at a progress of 0.5.
            controller->seek(0);
            return controller->player() && seekAndWait(*controller->player(), sec(seconds), 5000);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        QVERIFY_OK(m_footage.make(m_media.path()));
    }

    // With nothing to show, start goes from None straight to Ended, with full progress and index
    // 0. The later commands must leave that state alone and not index into the empty list.
    void anEmptyListEndsAtOnce()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        Rig rig({}, library);
        QCOMPARE(rig->stateKind(), Kind::None);
        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        QCOMPARE(rig->playbackProgress(), 1.0);
        QCOMPARE(rig->currentClipIndex(), 0);
        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        rig->seek(0.5); // nothing to build
        // Lets the event loop run, so that a build started by mistake would have time to change
        // the state.
        QTest::qWait(50);
        QCOMPARE(rig->stateKind(), Kind::Ended);
        QVERIFY(!rig->player());
    }

    void oneClipPlaysToTheEndCard()
    {
        OneSessionLibrary library;
        Clip *clip = library.addClip(QStringLiteral("Descent"), {m_footage.two}, 0.5, 1.5);
        Rig rig({clip}, library);
        QSignalSpy states(rig.controller.get(), &PresentationController::stateChanged);
        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clip);
        // The trimmed length, 1.5 - 0.5, is known on the card already, before anything plays.
        QCOMPARE(rig->playbackDuration(), 1.0);
        QCOMPARE(rig->playbackProgress(), 0.0);
        // The card has a built item but no player; that comes with the first play or seek.
        QVERIFY(!rig->player());
        QVERIFY(!rig->hasPrefetchedItem()); // nothing after the last clip

        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(rig->stateKind(), Kind::Playing);
        QVERIFY(rig->player());
        QVERIFY(rig->isPlaying());
        // Playing uses the very item the card prepared, so the clip is not built a second time.
        QCOMPARE(rig->state().playbackItem, rig->preparedItem());

        QTRY_COMPARE_WITH_TIMEOUT(rig->stateKind(), Kind::Ended, 5000);
        QVERIFY(!rig->player());
        QVERIFY(!rig->isPlaying());
        QCOMPARE(rig->playbackProgress(), 1.0);
        QCOMPARE(rig->currentClipIndex(), 0);

        // On the end card nextClip has nowhere to go. goToPreviousClip leads to the card of the
        // clip that was entered last, here the only one, and not to the clip before it.
        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clip);
        QCOMPARE(rig->playbackProgress(), 0.0);
    }

    void clipsInOrderWithPrefetch()
    {
        OneSessionLibrary library;
        QList<Clip *> clips;
        for (const char *title : {"A", "B", "C"})
            clips << library.addClip(QString::fromLatin1(title), {m_footage.longer}, 1, 5);
        Rig rig(clips, library);
        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->currentClip(), clips[0]);
        // Polled, because the next clip is built in the background after the card has appeared.
        QTRY_VERIFY(rig->hasPrefetchedItem());
        QCOMPARE(rig->prefetchedIndex(), 1);

        // previousClip on the first card does nothing.
        QVERIFY(finish(rig->previousClip()));
        QCOMPARE(rig->currentClip(), clips[0]);
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->currentClip(), clips[0]);
        QVERIFY(finish(rig->seekToStartOrPreviousClip()));
        QCOMPARE(rig->currentClip(), clips[0]);

        // The prefetched item is the one the next card uses, with no build.
        const ClipPlaybackItemPtr prefetched = rig->prefetchedItem();
        // The comparison below is by pointer: an equal pointer proves that the prefetched item was
        // handed over. The prefetch then moves on to index 2.
        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clips[1]);
        QCOMPARE(rig->currentClipIndex(), 1);
        QCOMPARE(rig->preparedItem(), prefetched);
        QTRY_COMPARE(rig->prefetchedIndex(), 2);

        // From playing, advance and nextClip go to the next card; going back to the previous.
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(rig->stateKind(), Kind::Playing);
        QVERIFY(finish(rig->advance()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clips[2]);
        QVERIFY(!rig->player());
        QVERIFY(finish(rig->playOrPause()));
        // Taken while C plays: this command goes to the previous card whatever the position,
        // unlike seekToStartOrPreviousClip, which looks at how far the clip has got.
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clips[1]);
        // On a title card there is no position to restart from, so this goes straight to the card
        // before.
        QVERIFY(finish(rig->seekToStartOrPreviousClip()));
        QCOMPARE(rig->currentClip(), clips[0]);
        // From A the three steps give B, C and the end card; the index stays at 2, the last clip.
        QVERIFY(finish(rig->nextClip()));
        QVERIFY(finish(rig->nextClip()));
        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        QCOMPARE(rig->currentClipIndex(), 2);
        // From the end card this returns to the last clip, C, and not to B.
        QVERIFY(finish(rig->seekToStartOrPreviousClip()));
        QCOMPARE(rig->currentClip(), clips[2]);
        // start goes back to the first card from anywhere.
        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->currentClip(), clips[0]);
        // Starting over is not a stop, so the callback has not run.
        QCOMPARE(rig.stops, 0);
    }

    void aClipThatCannotBeBuiltIsSkipped()
    {
        OneSessionLibrary library;
        Clip *first = library.addClip(QStringLiteral("Ok"), {m_footage.longer}, 0, 4);
        // Without footage the build yields no item, which makes the clip a skipped one from the
        // moment its card shows.
        Clip *broken = library.addClip(QStringLiteral("No footage"), {}, 0, 4);
        Clip *last = library.addClip(QStringLiteral("Last"), {m_footage.longer}, 0, 6);
        Rig rig({first, broken, last}, library);
        QVERIFY(finish(rig->start()));
        // 2 s into a 4 s range gives the 0.5 that must survive on the broken clip's card below.
        QVERIFY(rig.pausedAt(2));
        QTRY_COMPARE(rig->playbackProgress(), 0.5);

        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), broken);
        QVERIFY(!rig->preparedItem());
        // Skipped clips are listed by persistent id and not by pointer.
        QCOMPARE(rig->skippedClips(), QList<qint64>{broken->persistentId()});
        QVERIFY(rig->isSkipped(broken));
        QVERIFY(!rig->isSkipped(first));
        // The previous clip's figures stay meanwhile.
        QCOMPARE(rig->playbackDuration(), 4.0);
        QCOMPARE(rig->playbackProgress(), 0.5);
        rig->seek(0.5); // nothing to play
        QCOMPARE(rig->stateKind(), Kind::TitleCard);

        // With nothing to play, playOrPause on a skipped card moves on to the next card. Only
        // there do the figures change, to the 6 s of the last clip.
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(rig->currentClip(), last);
        QCOMPARE(rig->playbackDuration(), 6.0);
        // Coming back builds it again, and it stays skipped.
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->currentClip(), broken);
        QVERIFY(finish(rig->advance()));
        QCOMPARE(rig->currentClip(), last);
        // The clip failed to build twice but is listed once.
        QCOMPARE(rig->skippedClips(), QList<qint64>{broken->persistentId()});
    }

    void aClipWhoseFileIsGoneShowsItsSkippedCard()
    {
        // One file with an out point builds without reading the file; the player then fails.
        OneSessionLibrary library;
        Clip *gone = library.addClip(QStringLiteral("Gone"),
                                     {m_media.filePath(QStringLiteral("missing.mp4"))}, 0, 3);
        Clip *next = library.addClip(QStringLiteral("Next"), {m_footage.longer}, 0, 3);
        // A rendering player loads nothing before it has a renderer: the failure comes only
        // once the clip plays.
        Options options = silentOptions();
        // Overrides the None of silentOptions; with None the missing file would fail while the
        // title card still shows, as skippedCardsMoveOnByThemselves relies on.
        options.videoOutput = media::VideoOutput::Render;
        Rig rig({gone, next}, library, std::move(options));
        QVERIFY(finish(rig->start()));
        // The build succeeded, so up to here the clip counts as playable.
        QVERIFY(rig->preparedItem());
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(rig->stateKind(), Kind::Playing);
        // Attaching the renderer is what lets the player load the file, and so what sets off the
        // failure.
        media::SoftwareRenderer renderer(rig->player());
        QTRY_VERIFY_WITH_TIMEOUT(rig->isSkipped(gone), 5000);
        // Back on its own card, in the form that moves on by itself.
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), gone);
        // The failed player is let go together with the Playing state.
        QCOMPARE(rig->player(), nullptr);
        QVERIFY(!rig->isPlaying());
        QVERIFY(finish(rig->advance()));
        QCOMPARE(rig->currentClip(), next);
        QVERIFY(!rig->isSkipped(next));
    }

    // Follows the rate through both play commands. A press while the clip runs in either direction
    // pauses it; only from a pause does the chosen command set the direction. The same player
    // serves throughout.
    void pauseResumeAndBackward()
    {
        OneSessionLibrary library;
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 20);
        Rig rig({clip}, library);
        // Nothing to pause before a clip plays.
        QVERIFY(finish(rig->playOrPauseBackward()));
        QVERIFY(finish(rig->start()));
        QVERIFY(finish(rig->playOrPauseBackward()));
        QCOMPARE(rig->stateKind(), Kind::TitleCard);

        QVERIFY(finish(rig->playOrPause()));
        media::Player *player = rig->player();
        QCOMPARE(player->rate(), 1.0);
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(player->rate(), 0.0);
        QVERIFY(!rig->isPlaying());
        // Moves away from the start first, so that there is footage behind the position to play
        // backwards through.
        QVERIFY(seekAndWait(*player, sec(5), 5000));
        // Backwards at exactly -1; the next press pauses.
        QVERIFY(finish(rig->playOrPauseBackward()));
        QCOMPARE(player->rate(), -1.0);
        QVERIFY(rig->isPlaying());
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(player->rate(), 0.0);
        QVERIFY(!rig->isPlaying());
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(player->rate(), 1.0);
        // The clip runs forwards here, so the backward command pauses it and does not turn it
        // round.
        QVERIFY(finish(rig->playOrPauseBackward()));
        QCOMPARE(player->rate(), 0.0);
        QCOMPARE(rig->player(), player);
    }

    void timeSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("to");
        // The clip plays 2 s to 24 s of its file; the file's own times are the player's.
        QTest::newRow("forward") << 5.0 << true << 15.0;
        // A forward step is not limited to the out point: 20 + 10 gives 30, past the out point at
        // 24.
        QTest::newRow("forward past the out point") << 20.0 << true << 30.0;
        QTest::newRow("back") << 15.0 << false << 5.0;
        // 11 - 10 would be 1 s, before the in point, so the step ends at 2 s.
        QTest::newRow("back to the in point") << 11.0 << false << 2.0;
        QTest::newRow("back near the start") << 3.0 << false << 2.0;
    }

    void timeSteps()
    {
        QFETCH(double, from);
        QFETCH(bool, forward);
        QFETCH(double, to);
        OneSessionLibrary library;
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.longer}, 2, 24);
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        // Both steps must be ignored while no player exists. They have to come before pausedAt,
        // which creates one.
        rig->seekForward(); // no player yet
        rig->seekBack();
        QVERIFY(rig.pausedAt(from));
        forward ? rig->seekForward() : rig->seekBack();
        // Read without waiting: the player reports the target of a seek as its time as soon as the
        // seek is asked for.
        QCOMPARE(rig->player()->currentTime(), sec(to));
    }

    void markerJumps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<double>("to");
        // Notes at 10 s and 20 s of player time; a target equal to `from` means no seek.
        QTest::newRow("previous at 21 s") << 21.0 << false << 10.0;
        // 5 s past the note at 20 s, the jump returns to it. At 21 s, only 1 s past, it goes one
        // note further back, so that repeated presses get beyond the note just reached.
        QTest::newRow("previous at 25 s") << 25.0 << false << 20.0;
        // Also only 1 s past a note, but no earlier one exists, so the jump goes to this one.
        QTest::newRow("previous at 11 s") << 11.0 << false << 10.0;
        QTest::newRow("previous at 5 s") << 5.0 << false << 5.0;
        QTest::newRow("next at 9.7 s") << 9.7 << true << 10.0;
        // 0.1 s before a note counts as being on it, so the next one is taken; 0.3 s before, in
        // the row above, does not.
        QTest::newRow("next at 9.9 s") << 9.9 << true << 20.0;
        QTest::newRow("next at 21 s") << 21.0 << true << 21.0;
    }

    void markerJumps()
    {
        QFETCH(double, from);
        QFETCH(bool, next);
        QFETCH(double, to);
        OneSessionLibrary library;
        // The later note is filed first, so the jumps must go by time and not by the order in
        // which the markers were added.
        Clip *clip =
            library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 26,
                            {{20, QStringLiteral("second")}, {10, QStringLiteral("first")}});
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        QVERIFY(rig.pausedAt(from));
        QCOMPARE(rig->noteEntries().size(), 2);
        QVERIFY(finish(next ? rig->nextMarker() : rig->previousMarker()));
        QCOMPARE(rig->player()->currentTime(), sec(to));
    }

    void restartOrGoBack_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("into");
        QTest::addColumn<bool>("wentBack");
        // The first clip has no card before it, so it restarts however early the command comes.
        QTest::newRow("2 s into the first clip") << 0 << 2.0 << false;
        // 2 s in is near enough to the start to mean the previous clip; 5 s in, as in the next
        // row, restarts this one.
        QTest::newRow("2 s into the fourth clip") << 3 << 2.0 << true;
        QTest::newRow("5 s into the fourth clip") << 3 << 5.0 << false;
    }

    void restartOrGoBack()
    {
        QFETCH(int, index);
        QFETCH(double, into);
        QFETCH(bool, wentBack);
        OneSessionLibrary library;
        QList<Clip *> clips;
        for (int i = 0; i < 4; ++i)
            clips << library.addClip(QString::number(i), {m_footage.longer}, 1, 12);
        Rig rig(clips, library);
        QVERIFY(finish(rig->start()));
        for (int i = 0; i < index; ++i)
            QVERIFY(finish(rig->nextClip()));
        // The in point is at 1 s, so `into` seconds of the clip lie at 1 + `into` of the player's
        // time.
        QVERIFY(rig.pausedAt(1 + into));
        media::Player *player = rig->player();
        QVERIFY(finish(rig->seekToStartOrPreviousClip()));
        if (wentBack) {
            QCOMPARE(rig->stateKind(), Kind::TitleCard);
            QCOMPARE(rig->currentClipIndex(), index - 1);
            QVERIFY(!rig->player());
        } else {
            // Waits for the seek: the frame at the start is on screen when it returns.
            QCOMPARE(rig->stateKind(), Kind::Playing);
            QCOMPARE(rig->player(), player);
            // A restart leads to the in point at 1 s and not to the beginning of the file.
            QCOMPARE(player->currentTime(), sec(1));
        }
    }

    void seekToAFractionFromEachState()
    {
        OneSessionLibrary library;
        Clip *a = library.addClip(QStringLiteral("A"), {m_footage.longer}, 2, 12);
        Clip *b = library.addClip(QStringLiteral("B"), {m_footage.longer}, 4, 8);
        Rig rig({a, b}, library);
        rig->seek(0.5); // no state: nothing
        QCOMPARE(rig->stateKind(), Kind::None);
        QVERIFY(finish(rig->start()));

        // From the title card: the clip starts paused there; 1.7 acts as 1.
        rig->seek(1.7);
        QCOMPARE(rig->stateKind(), Kind::Playing);
        QVERIFY(!rig->isPlaying());
        QCOMPARE(rig->player()->rate(), 0.0);
        // A fraction covers the trimmed range, here 2 s to 12 s: 1 is 12 s, 0 is 2 s, and 0.25 is
        // 2 + 0.25 * 10 = 4.5 s.
        QCOMPARE(rig->playbackProgress(), 1.0);
        QCOMPARE(rig->player()->currentTime(), sec(12));
        // While playing; -0.3 acts as 0.
        rig->seek(-0.3);
        QCOMPARE(rig->playbackProgress(), 0.0);
        QCOMPARE(rig->player()->currentTime(), sec(2));
        rig->seek(0.25);
        QCOMPARE(rig->player()->currentTime(), sec(4.5));
        QTRY_COMPARE(rig->player()->currentTime(), sec(4.5));
        QTRY_COMPARE(rig->playbackProgress(), 0.25);

        // From the end card: the clip entered last, built again, paused at the position.
        QVERIFY(finish(rig->nextClip()));
        QVERIFY(finish(rig->nextClip()));
        QCOMPARE(rig->stateKind(), Kind::Ended);
        // Noted on the end card to show that the build made for the seek replaces neither the
        // prepared item nor the list of skipped clips.
        const ClipPlaybackItemPtr prepared = rig->preparedItem();
        const QList<qint64> skipped = rig->skippedClips();
        rig->seek(0.5);
        // Polled here, unlike on the title card, where the prepared item is at hand and the change
        // takes effect within the call: from the end card the clip has to be built first.
        QTRY_COMPARE(rig->stateKind(), Kind::Playing);
        QCOMPARE(rig->currentClip(), b);
        QVERIFY(!rig->isPlaying());
        // Half of B's range from 4 s to 8 s is 6 s.
        QCOMPARE(rig->player()->currentTime(), sec(6));
        QCOMPARE(rig->playbackDuration(), 4.0);
        QCOMPARE(rig->preparedItem(), prepared);
        QCOMPARE(rig->skippedClips(), skipped);
        QCOMPARE(rig->currentClipIndex(), 1);
    }

    void stopFromEachState_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("none") << int(Kind::None);
        QTest::newRow("title card") << int(Kind::TitleCard);
        QTest::newRow("playing") << int(Kind::Playing);
        QTest::newRow("ended") << int(Kind::Ended);
    }

    void stopFromEachState()
    {
        QFETCH(int, state);
        OneSessionLibrary library;
        // The note comes almost at once, so that the playing row can be stopped while a note is on
        // screen.
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 10,
                                     {{0.1, QStringLiteral("note")}});
        Rig rig({clip}, library);
        QSignalSpy stopped(rig.controller.get(), &PresentationController::stopped);
        if (state != int(Kind::None))
            QVERIFY(finish(rig->start()));
        if (state == int(Kind::Playing)) {
            QVERIFY(finish(rig->playOrPause()));
            // Without this wait the later check that the stop clears the note would pass without
            // testing anything.
            QTRY_VERIFY(!rig->currentNoteText().isEmpty());
        }
        if (state == int(Kind::Ended))
            QVERIFY(finish(rig->nextClip()));
        QCOMPARE(int(rig->stateKind()), state);
        // A QPointer, because the stop may destroy the player; it then reads null and is not left
        // dangling.
        QPointer<media::Player> player = rig->player();
        rig->stop();
        QCOMPARE(rig->stateKind(), Kind::None);
        // Stopping reports once through the callback and once through the signal, even in the
        // first row, where nothing had been started.
        QCOMPARE(rig.stops, 1);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!rig->player());
        QVERIFY(!rig->isPlaying());
        QVERIFY(rig->currentNoteText().isEmpty());
        QVERIFY(rig->markerFractions().isEmpty());
        // The player is let go too, given back for the next screen.
        QVERIFY(!player || media::PlayerPool::shared().holds(player));
        // Commands after the stop do nothing, and nothing comes back on its own.
        QVERIFY(finish(rig->playOrPause()));
        rig->seek(0.5);
        // Time for a build or a state change left over from before the stop to show itself.
        QTest::qWait(100);
        QCOMPARE(rig->stateKind(), Kind::None);
        QCOMPARE(rig.stops, 1);
    }

    void notesAtTheirTimes()
    {
        OneSessionLibrary library;
        // Notes at the same time show the later of the two; a note outside the range none.
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.two}, 0.2, 1.8,
                                     {{0.6, QStringLiteral("first at 0.6")},
                                      {1.9, QStringLiteral("past the out point")},
                                      {0.6, QStringLiteral("second at 0.6")},
                                      {1.2, QStringLiteral("at 1.2")}});
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        QSignalSpy shown(rig.controller.get(), &PresentationController::noteShown);
        QVERIFY(finish(rig->playOrPause()));
        // Three of the four notes: the one at 1.9 s lies past the out point at 1.8 s and gets no
        // entry.
        QCOMPARE(rig->noteEntries().size(), 3);
        QCOMPARE(rig->markerFractions().size(), 3);
        // Fractions are of the 1.6 s range that starts at 0.2 s: (0.6 - 0.2) / 1.6 = 0.25, and
        // (1.2 - 0.2) / 1.6 = 0.625.
        QCOMPARE(rig->markerFractions().at(0), 0.25);
        QCOMPARE(rig->markerFractions().at(2), 0.625);
        QTRY_COMPARE_WITH_TIMEOUT(rig->currentNoteText(), QStringLiteral("second at 0.6"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(rig->currentNoteText(), QStringLiteral("at 1.2"), 3000);
        QStringList texts;
        for (const QList<QVariant> &args : shown)
            texts << args.at(0).toString();
        // Repeats of a text are allowed; what counts is which notes appeared and in which order,
        // and that "first at 0.6" is not among them.
        texts.removeDuplicates();
        QCOMPARE(texts, QStringList({"second at 0.6", "at 1.2"}));
    }

    // A HiLight the instructor wrote nothing for is reached like any marker and shows nothing;
    // the note after it still shows.
    void aCameraMarkerWithoutANoteShowsNothing()
    {
        OneSessionLibrary library;
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.two}, 0.2, 1.8,
                                     {{0.5, QString()}, {1.2, QStringLiteral("at 1.2")}});
        // The marker without text becomes the camera's, the other stays an ordinary one.
        for (Marker *marker : clip->markers())
            marker->setIsFromCamera(marker->noteText().isEmpty());
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        QStringList texts;
        connect(rig.controller.get(), &PresentationController::currentNoteTextChanged, this,
                [&] { texts << rig->currentNoteText(); });
        QVERIFY(finish(rig->playOrPause()));
        // The marker without a note still has an entry, which is how the marker jumps can reach
        // it.
        QCOMPARE(rig->noteEntries().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(rig->currentNoteText(), QStringLiteral("at 1.2"), 3000);
        // The text also changes to empty when a note goes away. Those changes are left out, so the
        // comparison covers just the texts that were shown.
        texts.removeAll(QString());
        texts.removeDuplicates();
        QCOMPARE(texts, QStringList{QStringLiteral("at 1.2")});
    }

    void aNoteStaysFourSecondsEvenWhilePaused()
    {
        OneSessionLibrary library;
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 20,
                                     {{0.2, QStringLiteral("look")}});
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE(rig->currentNoteText(), QStringLiteral("look"));
        // Pausing must not stop the note's time, which runs on the controller's clock and not with
        // the video.
        QVERIFY(finish(rig->playOrPause())); // paused
        QTRY_VERIFY(!rig->isPlaying());
        // One millisecond short of 4 s the note still stands, and the next millisecond removes it.
        // The real time spent polling does not count, because only advance() moves this clock.
        testClock()->advance(4s - 1ms);
        QCOMPARE(rig->currentNoteText(), QStringLiteral("look"));
        testClock()->advance(1ms);
        QVERIFY(rig->currentNoteText().isEmpty());
        // A paused clip is still in the Playing state; isPlaying is what tells the two apart.
        QCOMPARE(rig->stateKind(), Kind::Playing);
    }

    // A note whose marker keeps a drawing stops playback exactly on its frame, shows with the
    // drawing however long the wait, and goes with it when playing on or moving off the frame;
    // played on, it holds no more. One whose drawing cannot be read shows as a plain note.
    void aKeptDrawingHoldsPlayback_data()
    {
        QTest::addColumn<bool>("queue");
        QTest::addColumn<double>("heldAt"); // player time
        QTest::newRow("one file") << false << 1.0;
        // The note at 2.5 s of the clip lies 0.5 s into the second chapter, as the first one lasts
        // 2 s. The player's time starts again with each chapter.
        QTest::newRow("chapters, in the second") << true << 0.5;
    }
    void aKeptDrawingHoldsPlayback()
    {
        QFETCH(bool, queue);
        QFETCH(double, heldAt);
        OneSessionLibrary library;
        // Clip time, whereas heldAt is the player's time; the two differ only for the chapters.
        const double noteAt = queue ? 2.5 : 1.0;
        Clip *clip = library.addClip(
            QStringLiteral("D"),
            queue ? QStringList{m_footage.silent, m_footage.silent} : QStringList{m_footage.longer},
            0, 4, {{0.3, QStringLiteral("damaged")}, {noteAt, QStringLiteral("fins together")}});
        const Drawing ring{
            {{DrawingTool::Ellipse, DrawingColour::Red, {QPointF(0.2, 0.2), QPointF(0.6, 0.6)}}}};
        // The damaged note gets text that breaks off in the middle and cannot be parsed; the other
        // gets the ring in its stored form.
        for (Marker *marker : clip->markers())
            marker->setDrawing(marker->noteText() == QLatin1String("damaged")
                                   ? QStringLiteral("{\"v\":1,")
                                   : drawingToText(ring));
        Options options = silentOptions();
        // Makes the chapters separate items that the player takes one after the other. The null
        // gate lets each build through at once.
        if (queue) {
            auto builder = std::make_shared<QueueShapeBuilder>(library.rootUrl());
            options.buildItem = [builder](Clip *c) { return gatedBuild(builder, nullptr, c); };
        }
        Rig rig({clip}, library, std::move(options));
        QVERIFY(finish(rig->start()));
        QSignalSpy held(rig.controller.get(), &PresentationController::isHeldAtMarkerChanged);
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE(rig->currentNoteText(), QStringLiteral("damaged"));
        // The unreadable drawing counts as none: its note shows, but playback goes on and the
        // drawing stays empty.
        QVERIFY(!rig->isHeldAtMarker());
        QVERIFY(rig->drawing()->isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(rig->isHeldAtMarker(), 10000);
        QVERIFY(!rig->isPlaying());
        QCOMPARE(rig->currentNoteText(), QStringLiteral("fins together"));
        QCOMPARE(rig->drawing()->drawing(), ring);
        QVERIFY(rig->drawing()->canDraw());
        QTRY_COMPARE(rig->player()->currentTime(), sec(heldAt));
        // Far beyond the 4 s of an ordinary note: while playback is held, the note does not
        // expire.
        testClock()->advance(60s);
        QCOMPARE(rig->currentNoteText(), QStringLiteral("fins together"));

        // Moved off the marker's frame, the note and its drawing go; reached again, it holds
        // again.
        rig->seekBack();
        QVERIFY(!rig->isHeldAtMarker());
        QVERIFY(rig->currentNoteText().isEmpty());
        QVERIFY(rig->drawing()->isEmpty());
        QVERIFY(!rig->isPlaying());
        // Playing on from before the marker reaches it a second time, and it must hold there just
        // as at first.
        QVERIFY(finish(rig->playOrPause()));
        QTRY_VERIFY_WITH_TIMEOUT(rig->isHeldAtMarker(), 10000);
        QTRY_COMPARE(rig->player()->currentTime(), sec(heldAt));
        QCOMPARE(rig->drawing()->drawing(), ring);

        // Playing on from the hold itself must get past the marker. If it held again on the same
        // frame, the clip would never reach its end.
        QVERIFY(finish(rig->playOrPause()));
        QVERIFY(rig->isPlaying());
        QVERIFY(!rig->isHeldAtMarker());
        QVERIFY(rig->currentNoteText().isEmpty());
        QVERIFY(rig->drawing()->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig->stateKind(), Kind::Ended, 10000);
        // Four changes: held, let go by the step back, held again, let go by playing on. A fifth
        // would mean another hold on the way to the end.
        QCOMPARE(held.count(), 4);
    }

    // The card of a clip that cannot be played moves on 2 s after it turned, unless a command
    // or a stop took the presentation elsewhere first.
    void skippedCardsMoveOnByThemselves()
    {
        OneSessionLibrary library;
        Clip *broken = library.addClip(QStringLiteral("No footage"), {}, 0, 4);
        // One file with an out point builds without reading the file; its pre-roll fails.
        Clip *gone = library.addClip(QStringLiteral("Gone"),
                                     {m_media.filePath(QStringLiteral("missing.mp4"))}, 0, 3);
        Clip *last = library.addClip(QStringLiteral("Last"), {m_footage.longer}, 0, 3);
        // A clock of its own, so that advancing it cannot run out waits of other cases. It is
        // declared before the Rig and so destroyed after it, because the options hold a bare
        // pointer to it.
        ManualClock clock;
        Options options = silentOptions();
        options.clock = &clock;
        Rig rig({broken, gone, last}, library, std::move(options));
        QSignalSpy turned(rig.controller.get(),
                          &PresentationController::isCurrentClipSkippedChanged);

        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->currentClip(), broken);
        QVERIFY(rig->isCurrentClipSkipped());
        // The signal tells of each change of the flag. It goes true on the first card, false on
        // reaching the second, true when that one fails and false on the last, which gives the
        // counts 1, 3 and 4 checked here and below.
        QCOMPARE(turned.size(), 1);
        clock.advance(2s - 1ms);
        QCOMPARE(rig->currentClip(), broken);
        clock.advance(1ms);
        // The clock has ended the wait, but the next card may still need its build, hence the
        // poll.
        QTRY_COMPARE(rig->currentClip(), gone);

        // Built, so shown as playable until its player fails; its 2 s count from then.
        QTRY_VERIFY_WITH_TIMEOUT(rig->isSkipped(gone), 8000);
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QVERIFY(rig->isCurrentClipSkipped());
        QCOMPARE(turned.size(), 3);
        // The wait is tried again for a card that turned while it was showing: the full 2 s run
        // from the failure, not from the moment the card appeared.
        clock.advance(2s - 1ms);
        QCOMPARE(rig->currentClip(), gone);
        clock.advance(1ms);
        QTRY_COMPARE(rig->currentClip(), last);
        QVERIFY(!rig->isCurrentClipSkipped());
        QCOMPARE(turned.size(), 4);
        // A card that can be played waits for the instructor.
        clock.advance(10s);
        QCOMPARE(rig->currentClip(), last);
        QCOMPARE(rig->stateKind(), Kind::TitleCard);

        // Back on a skipped card, a command moves on first: nothing else moves later.
        QVERIFY(finish(rig->goToPreviousClip()));
        QTRY_VERIFY(rig->isCurrentClipSkipped());
        QCOMPARE(rig->currentClip(), gone);
        // Uses up half of this card's wait before leaving it. If that wait lived on, it would end
        // 1 s into the next card's and move the presentation on too early.
        clock.advance(1s);
        QVERIFY(finish(rig->goToPreviousClip()));
        QCOMPARE(rig->currentClip(), broken);
        QVERIFY(rig->isCurrentClipSkipped());
        // The card shown before left no wait behind: this one waits its own 2 s.
        clock.advance(2s - 1ms);
        QCOMPARE(rig->currentClip(), broken);
        // Stops 1 ms before the wait would end; the 10 s that follow must not bring another card
        // or a second stop.
        rig->stop();
        QVERIFY(!rig->isCurrentClipSkipped());
        clock.advance(10s);
        QCOMPARE(rig->stateKind(), Kind::None);
        QCOMPARE(rig.stops, 1);
    }

    // Covers a clip whose chapters are separate player items. Notes and fractions count in clip
    // time, while the player's time is that of the chapter it plays, so each expected position has
    // to be converted.
    void queueShape()
    {
        OneSessionLibrary library;
        // Two chapters of 2 s; notes in clip time.
        Clip *clip =
            library.addClip(QStringLiteral("Q"), {m_footage.silent, m_footage.silent}, 0, 4,
                            {{0.4, QStringLiteral("early")},
                             {2.5, QStringLiteral("in chapter 2")},
                             {2.54, QStringLiteral("just after")}});
        Options options = silentOptions();
        auto builder = std::make_shared<QueueShapeBuilder>(library.rootUrl());
        options.buildItem = [builder](Clip *clip) { return gatedBuild(builder, nullptr, clip); };
        Rig rig({clip}, library, std::move(options));
        QVERIFY(finish(rig->start()));
        QVERIFY(rig->preparedItem());
        QCOMPARE(rig->preparedItem()->chapters.size(), 2);
        // Where the second chapter begins in clip time; subtracting it from a clip time gives the
        // position within that chapter.
        QCOMPARE(rig->preparedItem()->chapters[1].startOffset, 2.0);
        QSignalSpy shown(rig.controller.get(), &PresentationController::noteShown);
        QVERIFY(finish(rig->playOrPause()));
        // No marker positions are offered for this shape, although all three notes have entries
        // and are shown.
        QVERIFY(rig->markerFractions().isEmpty());
        QCOMPARE(rig->noteEntries().size(), 3);
        QTRY_COMPARE(rig->currentNoteText(), QStringLiteral("early"));
        QCOMPARE(rig->lastTriggeredNoteTime(), sec(0.4));

        // Marker jumps do nothing in this shape.
        QVERIFY(finish(rig->playOrPause()));
        media::Player *player = rig->player();
        QVERIFY(seekAndWait(*player, sec(0.8), 5000));
        QVERIFY(finish(rig->nextMarker()));
        QVERIFY(finish(rig->previousMarker()));
        QCOMPARE(player->currentTime(), sec(0.8));

        // Back before the note that was shown: it shows again when playback gets there.
        shown.clear();
        // 0.8 - 10 is cut off at 0.
        rig->seekBack();
        QCOMPARE(player->currentTime(), MediaTime::zero());
        // After a seek the last note time is set 0.1 s before the new position, here 0 - 0.1. The
        // note at 0.4 s is ahead again and can show once more.
        QCOMPARE(rig->lastTriggeredNoteTime(), sec(-0.1));
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("early"));

        // Two notes passed within one tick: only the later shows. The seek goes to the
        // position within the chapter that plays.
        QTRY_COMPARE_WITH_TIMEOUT(player->currentItem(),
                                  rig->currentPlaybackItem()->chapters[1].item, 5000);
        QVERIFY(finish(rig->playOrPause()));
        QVERIFY(!rig->isPlaying());
        shown.clear();
        // 0.6375 of 4 s.
        rig->seek(0.6375); // 2.55 s of the clip: 0.55 s into chapter 2
        QCOMPARE(player->currentTime(), sec(0.55));
        // 2.55 - 0.1 = 2.45 lies before both notes, at 2.5 and 2.54 s, so the next tick finds both
        // passed. It comes although the clip is paused.
        QCOMPARE(rig->lastTriggeredNoteTime(), sec(2.45));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("just after"));
        QTRY_COMPARE(rig->playbackProgress(), 0.6375);

        // A fraction in another chapter than the one that plays is not reached.
        rig->seek(0.25);
        // 0.25 of 4 s is 1 s, which belongs to the first chapter; the player stays where it was in
        // the second.
        QCOMPARE(player->currentTime(), sec(0.55));
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE_WITH_TIMEOUT(rig->stateKind(), Kind::Ended, 5000);
    }

    void volumeFades_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("volume");
        // The trimmed range is 10 s long.
        QTest::newRow("0.5 s in") << 0.5 << 0.5;
        // The volume rises over the first second of the range and falls over the last: 0.5 s in
        // gives 0.5, 0.25 s before the end gives 0.25, and between the two it is full.
        QTest::newRow("in between") << 5.0 << 1.0;
        QTest::newRow("0.25 s before the end") << 9.75 << 0.25;
    }

    void volumeFades()
    {
        QFETCH(double, at);
        QFETCH(double, volume);
        OneSessionLibrary library;
        // Trimmed to 3 s and 13 s, so the fades must count from the trim points and not from the
        // ends of the file.
        Clip *clip = library.addClip(QStringLiteral("A"), {m_footage.longer}, 3, 13);
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        // From 0.2 s in, so that every row sees the volume change.
        rig->seek(0.02);
        QVERIFY(rig->player());
        // 0.02 of 10 s is 0.2 s in, hence a volume of 0.2. The clip is paused, so the volume
        // follows the position and not the passing of time. Polled, as a tick sets it.
        QTRY_VERIFY(qAbs(rig->player()->volume() - 0.2) < 0.01);
        rig->seek(at / 10.0);
        QTRY_VERIFY(qAbs(rig->player()->volume() - volume) < 0.01);
        QTRY_VERIFY(qAbs(rig->playbackProgress() - at / 10.0) < 0.001);
    }

    void aShortClipNeverReachesFullVolume()
    {
        OneSessionLibrary library;
        // The 0.6 s range is shorter than a single fade of one second.
        Clip *clip = library.addClip(QStringLiteral("Short"), {m_footage.two}, 0.4, 1.0);
        Rig rig({clip}, library);
        QVERIFY(finish(rig->start()));
        QCOMPARE(rig->playbackDuration(), 0.6);
        // The volume each progress tick sets.
        QList<double> volumes;
        connect(rig.controller.get(), &PresentationController::playbackProgressChanged, this, [&] {
            // The end card lets the player go, so a report of progress can find none.
            if (media::Player *player = rig->player())
                volumes << player->volume();
        });
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE_WITH_TIMEOUT(rig->stateKind(), Kind::Ended, 5000);
        // A few readings are needed before the loudest one says anything about the fade.
        QVERIFY(volumes.size() >= 3);
        const double loudest = *std::max_element(volumes.begin(), volumes.end());
        // 0.6 s of rising gives at most 0.6, with a little room for rounding. The lower limit
        // makes sure that the clip was heard at all.
        QVERIFY2(loudest <= 0.6 + 1e-6 && loudest >= 0.3, qPrintable(QString::number(loudest)));
    }

    void theLatestNavigationWins()
    {
        OneSessionLibrary library;
        QList<Clip *> clips;
        for (const char *title : {"A", "B", "C", "D"})
            clips << library.addClip(QString::fromLatin1(title), {m_footage.longer}, 0, 4);
        BuildGate gate;
        Options options = gatedOptions(gate, library);
        Rig rig(clips, library, std::move(options));
        // Not awaited, because the gate holds the first clip and the task could not finish here.
        rig->start();
        QCOMPARE(rig->stateKind(), Kind::None);
        QVERIFY(rig->isBuilding());
        gate.release(clips[0]);
        QTRY_COMPARE(rig->stateKind(), Kind::TitleCard);
        QCOMPARE(rig->currentClip(), clips[0]);

        // Two quick presses of Down while B's prefetch is held back.
        rig->nextClip();
        // The second press counts from the clip already asked for and not from the card on screen:
        // 0, then 1, then 2. The index tells the target at once, while currentClip changes when
        // the new card appears.
        rig->nextClip();
        QCOMPARE(rig->currentClipIndex(), 2);
        QCOMPARE(rig->currentClip(), clips[0]); // still the card that was shown
        // Stepping on from the card that is about to go does nothing.
        rig->playOrPause();
        rig->seek(0.5);
        QCOMPARE(rig->stateKind(), Kind::TitleCard);
        QVERIFY(!rig->player());

        // C is let through before B, so the newer request finishes first.
        gate.release(clips[2]);
        QTRY_COMPARE(rig->currentClip(), clips[2]);
        QCOMPARE(rig->currentClipIndex(), 2);
        // The older request finishing last changes nothing, nor does the stale prefetch.
        gate.release(clips[1]);
        // Gives B's late result time to arrive; if it were taken, the card would jump back from C
        // to B.
        QTest::qWait(50);
        QCOMPARE(rig->currentClip(), clips[2]);
        QCOMPARE(rig->currentClipIndex(), 2);
        QVERIFY(rig->prefetchedIndex() != 1);
        // With C on screen the prefetch is for D; once that is in, no build is left running.
        gate.release(clips[3]);
        QTRY_COMPARE(rig->prefetchedIndex(), 3);
        QVERIFY(!rig->isBuilding());
        QVERIFY(finish(rig->playOrPause()));
        QCOMPARE(rig->stateKind(), Kind::Playing);
        QCOMPARE(rig->currentClip(), clips[2]);
    }

    void aBuildFinishingAfterStopIsDropped()
    {
        OneSessionLibrary library;
        Clip *a = library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 4);
        Clip *b = library.addClip(QStringLiteral("B"), {m_footage.longer}, 0, 4);
        BuildGate gate;
        Options options = gatedOptions(gate, library);
        Rig rig({a, b}, library, std::move(options));
        // Only A is let through, so the prefetch of B stays waiting at the gate.
        gate.release(a);
        QVERIFY(finish(rig->start()));
        // Starts A paused, so it cannot reach its end while the case waits.
        rig->seek(0.5);
        QCOMPARE(rig->stateKind(), Kind::Playing);
        rig->nextClip(); // B's build held back
        QCOMPARE(rig->stateKind(), Kind::Playing);
        // The player goes as soon as the next clip is asked for, although the state stays Playing
        // until that clip's card is ready.
        QVERIFY(!rig->player());
        rig->stop();
        // B's build ends only after the stop. Its result must bring back neither a card nor a
        // prefetched item.
        gate.release(b);
        QTest::qWait(50);
        QCOMPARE(rig->stateKind(), Kind::None);
        QVERIFY(!rig->hasPrefetchedItem());
        QVERIFY(!rig->player());
        QCOMPARE(rig.stops, 1);

        // A seek on the end card whose build ends after the stop is dropped the same way.
        OneSessionLibrary second;
        Clip *c = second.addClip(QStringLiteral("C"), {m_footage.longer}, 0, 4);
        BuildGate endGate;
        Rig end({c}, second, gatedOptions(endGate, second));
        endGate.release(c);
        QVERIFY(finish(end->start()));
        QVERIFY(finish(end->nextClip()));
        QCOMPARE(end->stateKind(), Kind::Ended);
        // C was released for the start, so the gate has to be closed again to catch the build that
        // the seek begins.
        endGate.hold(c);
        end->seek(0.5);
        // The end card stays until the build is done, which leaves the stop a moment to come in
        // between.
        QCOMPARE(end->stateKind(), Kind::Ended);
        end->stop();
        endGate.release(c);
        QTest::qWait(50);
        QCOMPARE(end->stateKind(), Kind::None);
        QVERIFY(!end->player());
        QCOMPARE(end.stops, 1);
    }

    void theControllerGoingAwayMidBuildIsHarmless()
    {
        OneSessionLibrary library;
        Clip *a = library.addClip(QStringLiteral("A"), {m_footage.longer}, 0, 4);
        BuildGate gate;
        Options options = gatedOptions(gate, library);
        // Held by pointer so that the controller can be destroyed at a chosen moment while the
        // library, the clip and the gate live on.
        auto rig = std::make_unique<Rig>(QList<Clip *>{a}, library, std::move(options));
        (*rig)->start();
        // The build is still waiting at the gate. Releasing it afterwards resumes the coroutine
        // with no controller to take the item, and that must end without a crash.
        rig.reset();
        gate.release(a);
        QTest::qWait(50);
    }

    // Walks through playing, a skipped card, seeks, the end card and stop, with notes on the way,
    // and compares the store before and after. What is learnt about the clips, such as which were
    // skipped, must stay out of the library.
    void aPresentationWritesNothingToTheStore()
    {
        OneSessionLibrary library;
        QList<Clip *> clips;
        clips << library.addClip(QStringLiteral("A"), {m_footage.two}, 0.2, 0.8,
                                 {{0.4, QStringLiteral("a note")}});
        clips << library.addClip(QStringLiteral("B"), {}, 0, 1);
        // Two 1 s chapters trimmed to 0.5 and 1.5 s, so the playback crosses the join between
        // them.
        clips << library.addClip(QStringLiteral("C"), {m_footage.one, m_footage.one}, 0.5, 1.5,
                                 {{0.6, QStringLiteral("another")}});
        const Result<> saved = library.save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        // Taken after the save, so that the clips just added do not count as a difference.
        const QByteArray before = library.storeDigest();

        Rig rig(clips, library);
        QVERIFY(finish(rig->start()));
        QVERIFY(finish(rig->playOrPause()));
        // Nobody steps on here: A plays to its end and the next card follows by itself.
        QTRY_COMPARE_WITH_TIMEOUT(rig->currentClipIndex(), 1, 5000);
        QVERIFY(finish(rig->advance())); // the skipped card
        QCOMPARE(rig->currentClipIndex(), 2);
        // Starts C paused in the middle, so the next command plays it on to the end.
        rig->seek(0.5);
        QVERIFY(finish(rig->playOrPause()));
        QTRY_COMPARE_WITH_TIMEOUT(rig->stateKind(), Kind::Ended, 5000);
        // A seek on the end card builds the clip again, which must leave no trace in the store
        // either.
        rig->seek(0.2);
        QTRY_COMPARE(rig->stateKind(), Kind::Playing);
        rig->stop();

        // Automatic saving would have written any change by now.
        QTest::qWait(library.context()->autosaveDelay() + 200);
        // Both checks are needed: this one finds changes not yet written, the digest those already
        // saved.
        QVERIFY(!library.context()->hasChanges());
        QCOMPARE(library.storeDigest(), before);
    }
};

// Creates a QCoreApplication, with no windows. Its event loop resumes the coroutines and delivers
// the player's events, and testClock() needs the object as a parent.
QTEST_GUILESS_MAIN(TestPresentationController)
#include "tst_presentationcontroller.moc"
