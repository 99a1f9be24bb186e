#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "PlayerWaits.h"
#include "QueueShapeBuilder.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Asset.h"
#include "media/Player.h"
#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "media/view/SoftwareRenderer.h"
#include "model/Delay.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "review/ClipDetailState.h"
#include "review/ClipTimelineState.h"
#include "review/CoalescedSeek.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;
using namespace tarnwick::review;
using namespace std::chrono_literals;

namespace {

using tarnwick::test::sec;

enum class Shape { SingleFile, Composition, Queue };

} // namespace

Q_DECLARE_METATYPE(Shape)

// The review screen's state with real players over generated footage: loading and its
// failures, the quiet rebuild after trim changes and which player it keeps, the editors'
// actions at the player's position in every shape, frame steps, speeds and the player height.
class TestClipDetailState : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    QString m_single;       // 6 s
    QStringList m_chapters; // 10 s each
    QStringList m_proxies;  // of the chapters, at 15 fps, so that their frames tell them apart
    QString m_unreadable;

    Clip *clipOf(Shape shape, double trimIn, double trimOut, const QList<MarkerSpec> &markers = {})
    {
        const QStringList files = shape == Shape::SingleFile ? QStringList{m_single} : m_chapters;
        const qint64 recorded = shape == Shape::SingleFile ? 6 : 10;
        return m_library->addClip(QStringLiteral("Hover"), QStringLiteral("Ana"), files, trimIn,
                                  trimOut, recorded, markers);
    }

    std::unique_ptr<ClipDetailState> detailFor(Clip *clip, Shape shape = Shape::SingleFile,
                                               media::VideoOutput output = media::VideoOutput::None)
    {
        ClipDetailState::Options options;
        options.videoOutput = output;
        if (shape == Shape::Queue)
            options.makeBuilder = [](const QUrl &root) {
                return std::make_shared<QueueShapeBuilder>(root);
            };
        return std::make_unique<ClipDetailState>(clip, m_library->rootUrl(), quietPlayback(),
                                                 options);
    }

    // Seeks the screen's playback to a clip time and waits for the frame there.
    static bool seekClipAndWait(ClipDetailState &detail, const MediaTime &time)
    {
        bool done = false, finished = false;
        detail.playback()->seekToClipTime(time, [&](bool f) {
            done = true;
            finished = f;
        });
        return QTest::qWaitFor([&] { return done; }, 10000) && finished;
    }

    // Started and loaded, with its player at the start of the range.
    std::unique_ptr<ClipDetailState> loaded(Clip *clip, Shape shape = Shape::SingleFile)
    {
        auto detail = detailFor(clip, shape);
        detail->start();
        if (!QTest::qWaitFor([&] { return detail->canPlay(); }, 10000))
            return nullptr;
        // The seek to the in point has run.
        if (!QTest::qWaitFor(
                [&] { return detail->player()->currentTime() == detail->playbackItem()->seekTo; },
                10000))
            return nullptr;
        return detail;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_single = m_footage.filePath(QStringLiteral("single.mp4"));
        QVERIFY_OK(makeGreyVideo(m_single, 6.0, 30, true, QStringLiteral("libx264")));
        for (int i = 1; i <= 2; ++i) {
            m_chapters << m_footage.filePath(QStringLiteral("GX0%10001.MP4").arg(i));
            QVERIFY_OK(makeGreyVideo(m_chapters.last(), 10.0, 30, true, QStringLiteral("libx264")));
        }
        for (int i = 1; i <= 2; ++i) {
            // ffmpeg writes no ".LRV" by name: the camera's extension is given afterwards.
            const QString made = m_footage.filePath(QStringLiteral("proxy%1.mp4").arg(i));
            QVERIFY_OK(makeGreyVideo(made, 10.0, 15, true, QStringLiteral("libx264")));
            m_proxies << m_footage.filePath(QStringLiteral("GL0%1").arg(i) +
                                            QStringLiteral("0001.LRV"));
            QVERIFY(QFile::rename(made, m_proxies.last()));
        }
        m_unreadable = m_footage.filePath(QStringLiteral("unreadable.mp4"));
        QFile garbage(m_unreadable);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }

    void init()
    {
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
    }
    void cleanup() { m_library.reset(); }

    void loadsThenPlays_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("single file") << Shape::SingleFile;
        QTest::newRow("composition") << Shape::Composition;
        QTest::newRow("queue") << Shape::Queue;
    }
    void loadsThenPlays()
    {
        QFETCH(Shape, shape);
        Clip *clip = clipOf(shape, 2, 5);
        QVERIFY(m_library->save().ok());
        auto detail = detailFor(clip, shape);
        QVERIFY(detail->isLoading());
        QVERIFY(!detail->player());
        detail->start();
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(detail->canPlay());
        QVERIFY(detail->player());
        QCOMPARE(bool(qobject_cast<media::QueuePlayer *>(detail->player())), shape == Shape::Queue);
        QTRY_COMPARE(detail->currentClipTime(), sec(2));
        QVERIFY(!detail->transport()->isPlaying());
        QCOMPARE(detail->transport()->duration(), 3.0);
        // Loading writes nothing.
        QVERIFY(!m_library->context()->hasChanges());
    }

    // Without an item, or with footage that cannot be played: "Cannot play clip", and Retry
    // loads again. The editors still work.
    void clipsThatCannotPlay_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("no segments") << QStringList{};
        QTest::newRow("footage missing") << QStringList{QStringLiteral("/nowhere/GX010001.MP4")};
        QTest::newRow("footage unreadable") << QStringList{QStringLiteral("unreadable")};
        QTest::newRow("a chapter missing")
            << QStringList{QStringLiteral("chapter"), QStringLiteral("/nowhere/GX020001.MP4")};
    }
    void clipsThatCannotPlay()
    {
        QFETCH(QStringList, files);
        for (QString &file : files) {
            if (file == QLatin1String("unreadable"))
                file = m_unreadable;
            else if (file == QLatin1String("chapter"))
                file = m_chapters.first();
        }
        Clip *clip = m_library->addClip(QStringLiteral("Lost"), QString(), files, 0, 8, 10);
        QVERIFY(m_library->save().ok());
        auto detail = detailFor(clip);
        detail->start();
        QTRY_VERIFY(!detail->isLoading());
        QTRY_VERIFY(!detail->canPlay());
        QTRY_VERIFY(!detail->player());
        QCOMPARE(detail->hasTimeline(), !files.isEmpty());

        QSignalSpy loading(detail.get(), &ClipDetailState::isLoadingChanged);
        detail->retry();
        QVERIFY(!loading.isEmpty());
        QTRY_VERIFY(!detail->isLoading());
        QTRY_VERIFY(!detail->canPlay());
        // Never a player that stays.
        QTRY_VERIFY(!detail->player());

        // Nothing plays, and nothing is written that the user did not write.
        detail->addMarker();
        detail->setInPoint();
        QVERIFY(clip->markers().isEmpty());
        QVERIFY(!m_library->context()->hasChanges());
        detail->editor()->setStudentName(QStringLiteral("Ben"));
        detail->editor()->setTitle(QStringLiteral("Found"));
        QVERIFY(clip->isReadyForPresentation());
        // A trim change on a clip that cannot play rebuilds nothing.
        clip->setTrimIn(sec(1));
        QTRY_VERIFY(!detail->isReloadPending());
        QCOMPARE(detail->reloadCount(), 0);
        QVERIFY(!detail->player());
    }

    // Stored values the screen did not make: no failure, and nothing written.
    void oddStoredValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("in point past the footage") << "past";
        QTest::newRow("out point before the in point") << "backwards";
        QTest::newRow("a chapter without recording times") << "untimed";
        QTest::newRow("time pairs that make no number") << "nan";
    }
    void oddStoredValues()
    {
        QFETCH(QString, kind);
        Clip *clip = nullptr;
        if (kind == QLatin1String("past")) {
            clip = clipOf(Shape::SingleFile, 9, 12, {{10, QStringLiteral("Beyond")}});
        } else if (kind == QLatin1String("backwards")) {
            clip = clipOf(Shape::SingleFile, 4, 2);
        } else if (kind == QLatin1String("untimed")) {
            clip = clipOf(Shape::Composition, 2, 0);
            clip->segments().last()->setRecordingStart(QDateTime());
        } else {
            clip = clipOf(Shape::SingleFile, 0, 0);
            clip->setTrimInTimescale(0);
            clip->setTrimOutTimescale(0);
            clip->setTrimOutSeconds(5);
        }
        QVERIFY(m_library->save().ok());
        const auto pairs = [clip] {
            return QList<qint64>{clip->trimInSeconds(), clip->trimInTimescale(),
                                 clip->trimOutSeconds(), clip->trimOutTimescale()};
        };
        const QList<qint64> stored = pairs();
        auto detail = detailFor(clip);
        detail->timeline()->setWidth(600);
        detail->start();
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(!m_library->context()->hasChanges());
        QVERIFY(detail->timeline()->totalSeconds() > 0);
        QCOMPARE(detail->timeline()->shields().size(), clip->markers().size());
        // Whatever plays settles; drags and buttons still follow their rules.
        QTRY_VERIFY(!detail->canPlay() || detail->currentClipTime().isNumeric());
        detail->setOutPoint();
        detail->timeline()->drag(300, 310);
        detail->timeline()->endDrag();
        if (kind == QLatin1String("untimed"))
            QCOMPARE(detail->timeline()->totalSeconds(), 10.0);
        // What the buttons and drags wrote, they wrote as steps: undone, the stored pairs are back.
        for (int i = detail->editor()->undoStack().index(); i > 0; --i)
            detail->editor()->undo();
        QCOMPARE(pairs(), stored);
    }

    // Setting the in point and then the out point within 0.3 s rebuilds once, 0.3 s after the
    // last change, into the player that was there.
    void trimChangesRebuildOnceAfterTheyStop()
    {
        Clip *clip = clipOf(Shape::SingleFile, 0, 6);
        auto detail = loaded(clip);
        QVERIFY(detail);
        QCOMPARE(detail->trimReloadDelay()->interval(), 300ms);
        ManualClock clock;
        detail->setReloadClock(&clock);
        media::Player *player = detail->player();
        QSignalSpy started(detail.get(), &ClipDetailState::reloadStarted);
        QVERIFY(seekAndWait(*player, sec(1.5)));
        detail->setInPoint();
        clock.advance(200ms);
        QVERIFY(seekAndWait(*player, sec(4.5)));
        detail->setOutPoint();
        QCOMPARE(clip->trimIn(), sec(1.5));
        QCOMPARE(clip->trimOut(), sec(4.5));
        // 0.4 s after the first change, 0.2 s after the last.
        clock.advance(200ms);
        QVERIFY(detail->isReloadPending());
        QCOMPARE(started.count(), 0);
        clock.advance(100ms);
        QCOMPARE(started.count(), 1);
        QTRY_COMPARE(detail->reloadCount(), 1);
        QVERIFY(!detail->isReloadPending());
        QCOMPARE(started.count(), 1);
        QCOMPARE(detail->player(), player);
        QTRY_COMPARE(detail->currentClipTime(), sec(1.5));
        QCOMPARE(detail->transport()->duration(), 3.0);
        // A write of the value already there is no change.
        clip->setTrimIn(sec(1.5));
        QVERIFY(!detail->isReloadPending());
    }

    // A single file or a composition keeps its player across rebuilds; a queue of chapters
    // gets a new queue player every time, readied behind the one on screen.
    void whichPlayerARebuildKeeps_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("samePlayer");
        QTest::newRow("single file") << Shape::SingleFile << true;
        QTest::newRow("composition") << Shape::Composition << true;
        QTest::newRow("queue") << Shape::Queue << false;
    }
    void whichPlayerARebuildKeeps()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, samePlayer);
        Clip *clip = clipOf(shape, 1, 5);
        auto detail = loaded(clip, shape);
        QVERIFY(detail);
        for (int rebuild = 1; rebuild <= 2; ++rebuild) {
            const QPointer<media::Player> before = detail->player();
            const int front = detail->frontSlot();
            QSignalSpy slots(detail.get(), &ClipDetailState::videoSlotsChanged);
            detail->editor()->setTrim(sec(1 + rebuild), sec(5), QStringLiteral("Set In"));
            QTRY_COMPARE(detail->reloadCount(), rebuild);
            QCOMPARE(detail->player() == before, samePlayer);
            QCOMPARE(detail->frontSlot() == front, samePlayer);
            if (!samePlayer) {
                QVERIFY(qobject_cast<media::QueuePlayer *>(detail->player()));
                // Readied behind, then brought to the front: two changes of the slots.
                QCOMPARE(slots.count(), 2);
                QVERIFY(!before || media::PlayerPool::shared().holds(before));
                QVERIFY(!(front == 0 ? detail->firstSlotPlayer() : detail->secondSlotPlayer()));
            }
            QTRY_COMPARE(detail->currentClipTime(), sec(1 + rebuild));
            QVERIFY(!detail->transport()->isPlaying());
        }
    }

    // "Set In", then Play before its rebuild, ten times over: the rebuilt item plays on from
    // where the picture was, never back at the in point or paused; a marker added as the
    // rebuild takes over lands where the picture is; Pause and Play keep their meaning.
    void playRightAfterSetIn_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("single file") << Shape::SingleFile;
        QTest::newRow("composition") << Shape::Composition;
        QTest::newRow("queue") << Shape::Queue;
    }
    void playRightAfterSetIn()
    {
        QFETCH(Shape, shape);
        Clip *clip = clipOf(shape, 0, shape == Shape::SingleFile ? 6 : 20);
        auto detail = loaded(clip, shape);
        QVERIFY(detail);
        ManualClock clock;
        detail->setReloadClock(&clock);
        ReviewTransport *transport = detail->transport();
        MediaTime atRebuild;
        connect(detail.get(), &ClipDetailState::reloadStarted, this,
                [&] { atRebuild = detail->currentClipTime(); });
        // Added in the same turn as the rebuilt item takes over.
        connect(detail.get(), &ClipDetailState::reloadCountChanged, this,
                [&] { detail->addMarker(); });
        for (int round = 0; round < 10; ++round) {
            transport->pause();
            const MediaTime in = sec(0.5 + 0.35 * round);
            QVERIFY(seekClipAndWait(*detail, in));
            detail->setInPoint();
            QCOMPARE(clip->trimIn(), in);
            transport->play();
            // The rebuild comes 0.3 s after Set In, by when the picture has moved on.
            QTRY_VERIFY(detail->currentClipTime() > in + sec(0.1));
            QVERIFY(detail->isReloadPending());
            clock.advance(300ms);
            QTRY_COMPARE(detail->reloadCount(), round + 1);
            QVERIFY2(transport->isPlaying(), qPrintable(QString::number(round)));
            QVERIFY(detail->player()->isPlaying());
            QVERIFY2(detail->currentClipTime() >= atRebuild,
                     qPrintable(detail->currentClipTime().toString() + QStringLiteral(" < ") +
                                atRebuild.toString()));
            QCOMPARE(clip->markers().size(), round + 1);
            const MediaTime marked = clip->markers().last()->timecode();
            QVERIFY2(marked >= atRebuild, qPrintable(marked.toString()));
            const MediaTime after = detail->currentClipTime();
            QTRY_VERIFY(detail->currentClipTime() > after);

            transport->togglePlay();
            QVERIFY(!transport->isPlaying());
            QTRY_VERIFY(!detail->player()->isPlaying());
            transport->togglePlay();
            QVERIFY(transport->isPlaying());
            QTRY_VERIFY(detail->player()->isPlaying());
        }
    }

    // Paused, a rebuild keeps the frame on screen when it lies in the new range, and goes to
    // the in point when it does not; what was pressed while it was built counts.
    void aRebuildKeepsThePositionShown_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("newIn");
        QTest::addColumn<double>("newOut");
        // Where the picture is moved to while a new player is readied; negative: nowhere.
        QTest::addColumn<double>("movedTo");
        QTest::addColumn<double>("expected");
        QTest::newRow("single file, in range")
            << Shape::SingleFile << 3.0 << 2.0 << 5.0 << -1.0 << 3.0;
        QTest::newRow("single file, before the new in point")
            << Shape::SingleFile << 1.5 << 2.0 << 5.0 << -1.0 << 2.0;
        QTest::newRow("single file, at the new out point")
            << Shape::SingleFile << 4.0 << 1.0 << 4.0 << -1.0 << 1.0;
        QTest::newRow("composition, in range")
            << Shape::Composition << 12.0 << 9.0 << 15.0 << -1.0 << 12.0;
        QTest::newRow("composition, past the new out point")
            << Shape::Composition << 16.0 << 9.0 << 15.0 << -1.0 << 9.0;
        QTest::newRow("queue, in range") << Shape::Queue << 12.0 << 9.0 << 15.0 << -1.0 << 12.0;
        QTest::newRow("queue, before the new in point")
            << Shape::Queue << 4.0 << 9.0 << 15.0 << -1.0 << 9.0;
        QTest::newRow("queue, moved while the new player is readied")
            << Shape::Queue << 12.0 << 9.0 << 15.0 << 13.5 << 13.5;
        QTest::newRow("queue, moved before the new in point while it is readied")
            << Shape::Queue << 5.0 << 3.0 << 15.0 << 1.0 << 3.0;
    }
    void aRebuildKeepsThePositionShown()
    {
        QFETCH(Shape, shape);
        QFETCH(double, shown);
        QFETCH(double, newIn);
        QFETCH(double, newOut);
        QFETCH(double, movedTo);
        QFETCH(double, expected);
        Clip *clip = clipOf(shape, 0, shape == Shape::SingleFile ? 6 : 20);
        auto detail = loaded(clip, shape);
        QVERIFY(detail);
        ManualClock clock;
        detail->setReloadClock(&clock);
        // Played a moment before the change, and paused while it waits.
        detail->transport()->play();
        detail->editor()->setTrim(sec(newIn), sec(newOut), QStringLiteral("Trim"));
        detail->transport()->pause();
        if (shape == Shape::Queue && shown >= 10) {
            auto *queue = qobject_cast<media::QueuePlayer *>(detail->player());
            QVERIFY(queue);
            queue->advanceToNextItem();
            QTRY_COMPARE(queue->currentItem(), detail->playbackItem()->chapters[1].item);
        }
        QVERIFY(seekClipAndWait(*detail, sec(shown)));
        if (movedTo >= 0) {
            // Once the build runs (a queue: once its new player is readied), right after.
            const auto signal = shape == Shape::Queue ? &ClipDetailState::videoSlotsChanged
                                                      : &ClipDetailState::reloadStarted;
            ClipPlayback *front = detail->playback();
            connect(
                detail.get(), signal, front,
                [front, movedTo] {
                    QMetaObject::invokeMethod(
                        front, [front, movedTo] { front->seekToClipTime(sec(movedTo)); },
                        Qt::QueuedConnection);
                },
                Qt::SingleShotConnection);
        }
        clock.advance(300ms);
        QTRY_COMPARE(detail->reloadCount(), 1);
        QTRY_COMPARE(detail->currentClipTime(), sec(expected));
        QVERIFY(!detail->transport()->isPlaying());
        QVERIFY(!detail->player()->isPlaying());
        const double progress = (expected - newIn) / (newOut - newIn);
        QTRY_VERIFY2(std::abs(detail->transport()->progress() - progress) < 0.01,
                     qPrintable(QString::number(detail->transport()->progress())));
    }

    // "Add Marker" and "Set In" take the position on the clip's timeline in every shape.
    void actionsAtThePlayersPosition_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<double>("trimIn");
        QTest::addColumn<int>("chapter");       // the queue chapter to play
        QTest::addColumn<double>("playerTime"); // within the item that plays
        QTest::addColumn<double>("clipTime");
        QTest::newRow("single file") << Shape::SingleFile << 1.0 << 0 << 4.0 << 4.0;
        QTest::newRow("composition 4 s into a range from 10 s")
            << Shape::Composition << 10.0 << 0 << 4.0 << 14.0;
        QTest::newRow("composition 3 s into a range from 10 s")
            << Shape::Composition << 10.0 << 0 << 3.0 << 13.0;
        QTest::newRow("queue 2 s into its second chapter")
            << Shape::Queue << 0.0 << 1 << 2.0 << 12.0;
    }
    void actionsAtThePlayersPosition()
    {
        QFETCH(Shape, shape);
        QFETCH(double, trimIn);
        QFETCH(int, chapter);
        QFETCH(double, playerTime);
        QFETCH(double, clipTime);
        Clip *clip = clipOf(shape, trimIn, 0);
        auto detail = loaded(clip, shape);
        QVERIFY(detail);
        media::Player *player = detail->player();
        if (chapter > 0) {
            auto *queue = qobject_cast<media::QueuePlayer *>(player);
            QVERIFY(queue);
            queue->advanceToNextItem();
            QTRY_COMPARE(queue->currentItem(), detail->playbackItem()->chapters[chapter].item);
        }
        QVERIFY(seekAndWait(*player, sec(playerTime)));
        QCOMPARE(detail->currentClipTime(), sec(clipTime));

        detail->addMarker();
        QCOMPARE(clip->markers().size(), 1);
        QCOMPARE(clip->markers().first()->timecode(), sec(clipTime));
        QCOMPARE(clip->markers().first()->noteText(), QString());
        QVERIFY(clip->markers().first()->isInserted());

        detail->setInPoint();
        QCOMPARE(clip->trimIn(), sec(clipTime));
        detail->setOutPoint(); // less than 1 s after the in point: nothing
        QCOMPARE(clip->trimOut(), sec(0));
    }

    // A click on a marker in range seeks to it; one outside the range does nothing.
    void clickingAMarkerSeeks()
    {
        Clip *clip = clipOf(Shape::SingleFile, 1, 5,
                            {{3.5, QStringLiteral("Kick")}, {5.5, QStringLiteral("Late")}});
        auto detail = loaded(clip);
        QVERIFY(detail);
        ClipTimelineState *timeline = detail->timeline();
        timeline->setWidth(600); // 100 points a second
        timeline->tap(352);
        QTRY_COMPARE(detail->currentClipTime(), sec(3.5));
        // A seek would change the position at once.
        timeline->tap(550);
        QCOMPARE(detail->currentClipTime(), sec(3.5));
        // The editor's seek does the same.
        QVERIFY(seekAndWait(*detail->player(), sec(2)));
        detail->seekToMarker(clip->markers().first()->timecode() == sec(3.5)
                                 ? clip->markers().first()
                                 : clip->markers().last());
        QTRY_COMPARE(detail->currentClipTime(), sec(3.5));
    }

    // "," and "." show the previous and the next frame, whatever the position was reached by.
    void framesStepOneAtATime()
    {
        Clip *clip = clipOf(Shape::SingleFile, 1, 5);
        auto detail = detailFor(clip, Shape::SingleFile, media::VideoOutput::Render);
        detail->start();
        QTRY_VERIFY(detail->player());
        media::SoftwareRenderer renderer(detail->player());
        FrameLog frames;
        frames.attach(&renderer, detail->player());
        QTRY_COMPARE(frames.last(), 30);
        // The footage's frame length comes from its header.
        QTRY_COMPARE(detail->transport()->frameDuration(), MediaTime::make(1, 30));

        ReviewTransport *transport = detail->transport();
        for (int expected : {31, 32, 33}) {
            transport->stepFrame(1);
            QTRY_COMPARE(frames.last(), expected);
        }
        transport->stepFrame(-1);
        QTRY_COMPARE(frames.last(), 32);
        // From a frame that playback reached.
        QVERIFY(seekAndWait(*detail->player(), sec(2)));
        QTRY_COMPARE(frames.last(), 60 % 64);
        transport->stepFrame(1);
        QTRY_COMPARE(frames.last(), 61 % 64);
        // Never before the in point.
        QVERIFY(seekAndWait(*detail->player(), sec(1)));
        QTRY_COMPARE(frames.last(), 30);
        transport->stepFrame(-1);
        QCOMPARE(detail->currentClipTime(), sec(1));
        transport->stepFrame(1);
        QTRY_COMPARE(frames.last(), 31);
    }

    void speedsAndTheEnd()
    {
        Clip *clip = clipOf(Shape::SingleFile, 4, 5);
        auto detail = loaded(clip);
        QVERIFY(detail);
        ReviewTransport *transport = detail->transport();
        media::Player *player = detail->player();
        transport->setSpeed(0.5);
        transport->play();
        QVERIFY(transport->isPlaying());
        QCOMPARE(player->rate(), 0.5);
        transport->setSpeed(0.25);
        QCOMPARE(player->rate(), 0.25);
        transport->setSpeed(2); // not offered
        QCOMPARE(transport->speed(), 0.25);
        transport->setSpeed(1);
        QCOMPARE(player->rate(), 1.0);
        // Played to the out point, Play starts the range again.
        QTRY_VERIFY_WITH_TIMEOUT(!transport->isPlaying(), 10000);
        QCOMPARE(detail->currentClipTime(), sec(5));
        transport->play();
        QVERIFY(transport->isPlaying());
        QTRY_VERIFY(detail->currentClipTime() < sec(4.8));
        transport->pause();
        QVERIFY(!transport->isPlaying());
        transport->setVolume(0.3);
        QCOMPARE(player->volume(), 0.3);
        // The scrubber: within the range.
        transport->seek(0.5);
        QTRY_COMPARE(detail->currentClipTime(), sec(4.5));
    }

    // A burst of targets while a seek runs: only the first and the latest are sought.
    void seeksCoalesceToTheLatest()
    {
        media::Player player(quietPlayback(),
                             media::PlayerItem::create(media::Asset::open(m_chapters.first())));
        QVERIFY(seekAndWait(player, sec(0.5)));
        CoalescedSeek seeks;
        QSignalSpy shown(&seeks, &CoalescedSeek::shown);
        for (int i = 1; i <= 40; ++i)
            seeks.seek(&player, sec(i * 0.2));
        QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(seeks.issuedCount(), 2);
        QCOMPARE(shown.last().first().value<MediaTime>(), sec(8));
        QCOMPARE(player.currentTime(), sec(8));
    }

    // While a handle is dragged, a player over the whole clip shows the frame under it, also
    // outside the range the review player plays.
    void aDragShowsTheFrameUnderTheHandle()
    {
        Clip *clip = clipOf(Shape::Composition, 5, 12);
        auto detail = detailFor(clip, Shape::Composition, media::VideoOutput::Render);
        detail->start();
        QTRY_VERIFY(detail->canPlay());
        ScrubPreview *preview = detail->preview();
        ClipTimelineState *timeline = detail->timeline();
        timeline->setWidth(400); // 20 points a second
        QVERIFY(!preview->player());
        timeline->press(100);
        QTRY_VERIFY(preview->player());
        media::SoftwareRenderer renderer(preview->player());
        FrameLog frames;
        frames.attach(&renderer, preview->player());
        QSignalSpy shownTimes(preview, &ScrubPreview::frameShown);

        // The in handle, dragged before the range and into the second chapter's footage.
        timeline->drag(100, 60);
        QTRY_VERIFY(preview->isShowing());
        QTRY_COMPARE(frames.last(), indexAfterSeek(3));
        for (double x = 64; x <= 220; x += 4)
            timeline->drag(100, x);
        QTRY_COMPARE(shownTimes.last().first().value<MediaTime>().seconds(), 11.0);
        QCOMPARE(clip->trimIn(), sec(11));
        QTRY_COMPARE(frames.last(), indexAfterSeek(1)); // 1 s into the second chapter
        QVERIFY(preview->seeks().issuedCount() < 40);
        timeline->endDrag();
        QVERIFY(!preview->isShowing());
        // The review player then plays the new range.
        QTRY_COMPARE(detail->reloadCount(), 1);
        QTRY_COMPARE(detail->currentClipTime(), sec(11));
    }

    // The frame under a dragged handle comes from the proxies where every chapter has one on
    // disk, at the same clip times; otherwise from the full-resolution files. The review
    // player plays the full-resolution files either way.
    void aDragShowsTheProxysFrame_data()
    {
        QTest::addColumn<QStringList>("proxies");
        QTest::addColumn<int>("fps");
        const QString missing = m_footage.filePath(QStringLiteral("GL030001.LRV"));
        QTest::newRow("no proxies") << QStringList{QString(), QString()} << 30;
        QTest::newRow("a proxy for every chapter") << m_proxies << 15;
        QTest::newRow("a proxy missing on disk") << QStringList{m_proxies[0], missing} << 30;
        QTest::newRow("a chapter without one") << QStringList{m_proxies[0], QString()} << 30;
    }
    void aDragShowsTheProxysFrame()
    {
        QFETCH(QStringList, proxies);
        QFETCH(int, fps);
        Clip *clip = clipOf(Shape::Composition, 5, 12);
        for (Segment *segment : clip->segments())
            segment->setProxyPath(proxies[int(segment->chapterIndex() - 1)]);
        auto detail = detailFor(clip, Shape::Composition, media::VideoOutput::Render);
        detail->start();
        QTRY_VERIFY(detail->canPlay());
        const QString first = QFileInfo(m_chapters[0]).fileName();
        const QString second = QFileInfo(m_chapters[1]).fileName();
        QCOMPARE(detail->debug()->sourceText(),
                 QStringLiteral("Full resolution: ") + first + QStringLiteral(", ") + second);
        ScrubPreview *preview = detail->preview();
        ClipTimelineState *timeline = detail->timeline();
        timeline->setWidth(400); // 20 points a second
        timeline->press(100);
        QTRY_VERIFY(preview->player());
        media::SoftwareRenderer renderer(preview->player());
        FrameLog frames;
        frames.attach(&renderer, preview->player());

        timeline->drag(100, 60);
        QTRY_VERIFY(preview->isShowing());
        QTRY_COMPARE(frames.last(), indexAfterSeek(3, fps));
        timeline->drag(100, 220);
        QTRY_COMPARE(frames.last(), indexAfterSeek(1, fps)); // 1 s into the second chapter
        timeline->endDrag();
        QTRY_COMPARE(detail->reloadCount(), 1);
        QTRY_COMPARE(detail->debug()->sourceText(), QStringLiteral("Full resolution: ") + second);
    }

    // The height is the user's, shared by every clip and kept for the next start.
    void thePlayerHeightIsKept()
    {
        QSettings().remove(QLatin1String(ClipDetailState::kPlayerHeightKey));
        Clip *clip = clipOf(Shape::SingleFile, 0, 6);
        auto detail = detailFor(clip);
        QCOMPARE(detail->playerHeight(), 300.0);
        detail->setStackHeight(500);
        QCOMPARE(detail->drawnPlayerHeight(), 300.0);
        detail->dragDivider(30);
        detail->dragDivider(50);
        detail->endDividerDrag();
        QCOMPARE(detail->playerHeight(), 350.0);
        detail->dragDivider(200);
        QCOMPARE(detail->playerHeight(), 440.0);
        detail->endDividerDrag();
        QCOMPARE(QSettings().value(QLatin1String(ClipDetailState::kPlayerHeightKey)).toDouble(),
                 440.0);
        auto another = detailFor(clipOf(Shape::SingleFile, 0, 6));
        QCOMPARE(another->playerHeight(), 440.0);
        another->setStackHeight(150);
        QCOMPARE(another->drawnPlayerHeight(), 120.0);
        QSettings().setValue(QLatin1String(ClipDetailState::kPlayerHeightKey),
                             QStringLiteral("tall"));
        QCOMPARE(detailFor(clip)->playerHeight(), 300.0);
    }
};

QTEST_GUILESS_MAIN(TestClipDetailState)
#include "tst_clipdetailstate.moc"
