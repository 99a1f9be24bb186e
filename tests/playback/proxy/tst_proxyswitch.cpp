#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "TestTime.h"
#include "media/Player.h"
#include "media/view/SoftwareRenderer.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "playback/ProxyFootage.h"
#include "playback/ProxySwitchRule.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

constexpr double kChapterSeconds = 3.0;

using tarnwick::test::sec;

enum class Shape { SingleFile, Composition };

// Nothing renders while the main thread is held, and the clock runs on: the frames whose time
// passed meanwhile are dropped.
void stall()
{
    QThread::msleep(800);
}

// Where clip time `t` lies in its own file.
double fileSeconds(Shape shape, double t)
{
    return shape == Shape::SingleFile ? t : t - kChapterSeconds * std::floor(t / kChapterSeconds);
}

} // namespace

Q_DECLARE_METATYPE(Shape)

// A clip's playback moves to its proxies when the footage drops frames as it begins, and only
// then. The proxies hold the same grey frames as the footage, so a frame tells its clip time in
// both; the item that plays tells which.
class TestProxySwitch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    OneSessionLibrary m_library;
    QStringList m_single;   // footage, proxy: 6 s
    QStringList m_chapters; // footage 1, footage 2, proxy 1, proxy 2: 3 s each

    Clip *addClip(Shape shape, bool withProxies)
    {
        const QStringList footage =
            shape == Shape::SingleFile ? m_single.mid(0, 1) : m_chapters.mid(0, 2);
        const QStringList proxies =
            shape == Shape::SingleFile ? m_single.mid(1, 1) : m_chapters.mid(2, 2);
        Clip *clip =
            m_library.addClip(QStringLiteral("Clip"), QStringLiteral("Student"), footage, 0.5, 5.5,
                              qint64(kChapterSeconds), {{1.5, QStringLiteral("look")}});
        if (withProxies)
            for (Segment *segment : clip->segments())
                segment->setProxyPath(proxies.value(footage.indexOf(segment->filePath())));
        return clip;
    }

    ClipPlaybackItemPtr build(Clip *clip)
    {
        ClipCompositionBuilder builder(m_library.rootUrl());
        auto built = QCoro::waitFor(builder.buildItem(clip, clip->markers()));
        return built ? std::make_shared<const ClipPlaybackItem>(std::move(*built)) : nullptr;
    }

    ClipPlaybackItemPtr buildProxy(Clip *clip)
    {
        auto builder = std::make_shared<ClipCompositionBuilder>(m_library.rootUrl());
        return QCoro::waitFor(proxyfootage::buildProxyItem(builder, clip));
    }

    static ClipPlayback::Options options()
    {
        ClipPlayback::Options options;
        options.playbackSettings = quietPlayback();
        options.videoOutput = media::VideoOutput::Render;
        return options;
    }

    // The first item's player renders once `renderer` exists: it is made then.
    static bool waitForStart(ClipPlayback &playback, const ClipPlaybackItemPtr &item, Clip *clip,
                             const ClipPlaybackItemPtr &proxy,
                             std::unique_ptr<media::SoftwareRenderer> *renderer = nullptr)
    {
        bool done = false;
        const auto started = [&](bool) { done = true; };
        playback.setItem(item, clip, started, proxy);
        if (renderer)
            *renderer = std::make_unique<media::SoftwareRenderer>(playback.player());
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_library.isValid(), qPrintable(m_library.error()));
        for (const QString &name : {QStringLiteral("footage"), QStringLiteral("proxy")}) {
            m_single << m_dir.filePath(name + QStringLiteral(".mp4"));
            QVERIFY_OK(makeGreyVideo(m_single.last(), 6.0, 30, true, QStringLiteral("libx264")));
        }
        for (const QString &name : {QStringLiteral("footage1"), QStringLiteral("footage2"),
                                    QStringLiteral("proxy1"), QStringLiteral("proxy2")}) {
            m_chapters << m_dir.filePath(name + QStringLiteral(".mp4"));
            QVERIFY_OK(makeGreyVideo(m_chapters.last(), kChapterSeconds, 30, true,
                                     QStringLiteral("libx264")));
        }
    }

    void theProxyCopyKeepsTheClipTimes()
    {
        Clip *clip = addClip(Shape::Composition, true);
        const QString root = m_library.root();
        const std::unique_ptr<Clip> trimmed =
            proxyfootage::proxyCopy(*clip, root, proxyfootage::Trim::AsClip);
        QVERIFY(trimmed);
        QCOMPARE(trimmed->trimIn(), clip->trimIn());
        QCOMPARE(trimmed->trimOut(), clip->trimOut());
        QCOMPARE(trimmed->segments().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(trimmed->segments()[i]->filePath(), m_chapters[2 + i]);
            QCOMPARE(trimmed->segments()[i]->recordingStart(),
                     clip->segments()[i]->recordingStart());
        }
        const std::unique_ptr<Clip> whole = proxyfootage::untrimmedCopy(*clip, root);
        QCOMPARE(whole->trimIn(), MediaTime::zero());
        QCOMPARE(whole->segments()[0]->filePath(), m_chapters[2]);

        // One chapter short of its proxy: the footage only.
        clip->segments()[1]->setProxyPath(m_dir.filePath(QStringLiteral("gone.mp4")));
        QVERIFY(!proxyfootage::existsForAll(clip->segments(), root));
        QVERIFY(!proxyfootage::proxyCopy(*clip, root, proxyfootage::Trim::AsClip));
        QVERIFY(!buildProxy(clip));
        QCOMPARE(proxyfootage::untrimmedCopy(*clip, root)->segments()[1]->filePath(),
                 m_chapters[1]);
    }

    void switchesWhenTheStartDropsFrames_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("single file") << Shape::SingleFile;
        QTest::newRow("composition") << Shape::Composition;
    }

    void switchesWhenTheStartDropsFrames()
    {
        QFETCH(Shape, shape);
        Clip *clip = addClip(shape, true);
        const ClipPlaybackItemPtr item = build(clip);
        const ClipPlaybackItemPtr proxy = buildProxy(clip);
        QVERIFY(item && proxy);
        QCOMPARE(proxy->markerPlayerTimes, item->markerPlayerTimes);

        ClipPlayback playback(options());
        std::unique_ptr<media::SoftwareRenderer> renderer;
        QVERIFY(waitForStart(playback, item, clip, proxy, &renderer));
        QVERIFY(playback.hasProxy());
        QVERIFY(!playback.isShowingProxy());
        media::Player *player = playback.player();

        QSignalSpy showing(&playback, &ClipPlayback::isShowingProxyChanged);
        QSignalSpy players(&playback, &ClipPlayback::playerChanged);
        MediaTime switchedAt;
        int firstProxyFrame = -1;
        connect(&playback, &ClipPlayback::isShowingProxyChanged, this, [&] {
            if (playback.isShowingProxy())
                switchedAt = playback.clipTime();
        });
        connect(renderer.get(), &media::SoftwareRenderer::frameRendered, this,
                [&](const QImage &frame) {
                    if (firstProxyFrame < 0 && playback.isShowingProxy() && player->hasFrame())
                        firstProxyFrame = frameIndex(frame);
                });

        playback.play();
        QTRY_VERIFY_WITH_TIMEOUT(playback.clipTime() > sec(0.8), 10000);
        stall();
        QTRY_VERIFY_WITH_TIMEOUT(playback.isShowingProxy(), 10000);
        QCOMPARE(showing.count(), 1);
        // A loaded machine may drop frames before the stall: the switch comes earlier then.
        QVERIFY2(switchedAt >= sec(0.5) &&
                     switchedAt < sec(0.5 + ProxySwitchRule::kWatchedSeconds + 1.0),
                 qPrintable(QString::number(switchedAt.seconds())));
        QCOMPARE(playback.item(), proxy);
        QCOMPARE(playback.footageItem(), item);
        // Both shapes alike: the same player, on screen, takes the proxies.
        QCOMPARE(playback.player(), player);
        QVERIFY(players.isEmpty());
        QCOMPARE(player->currentItem(), proxy->item);
        QVERIFY(playback.isPlaying());

        // It plays on from where the footage was.
        QTRY_VERIFY_WITH_TIMEOUT(firstProxyFrame >= 0, 10000);
        const int expected = indexAfterSeek(fileSeconds(shape, switchedAt.seconds()));
        QVERIFY2(
            indexDistance(firstProxyFrame, expected) <= 6,
            qPrintable(
                QStringLiteral("frame %1, expected about %2").arg(firstProxyFrame).arg(expected)));
        QTRY_VERIFY_WITH_TIMEOUT(playback.clipTime() > switchedAt + sec(0.5), 10000);
        QVERIFY(playback.isShowingProxy());

        // Seeks and notes are in clip time as before.
        QCOMPARE(playback.noteEntries().size(), 1);
        playback.pause();
        bool sought = false;
        playback.seekToClipTime(sec(1.5), [&](bool finished) { sought = finished; });
        QTRY_VERIFY_WITH_TIMEOUT(sought, 10000);
        QCOMPARE(playback.clipTime(), sec(1.5));

        // A rebuild of the same clip (a trim edit) stays on the proxies, still without a
        // second switch.
        const ClipPlaybackItemPtr rebuilt = build(clip);
        const ClipPlaybackItemPtr rebuiltProxy = buildProxy(clip);
        QVERIFY(waitForStart(playback, rebuilt, clip, rebuiltProxy));
        QVERIFY(playback.isShowingProxy());
        QCOMPARE(playback.item(), rebuiltProxy);
        QCOMPARE(playback.footageItem(), rebuilt);
        QCOMPARE(showing.count(), 1);
        // The proxy of a rebuild may come after it, or never (its file gone): meanwhile the
        // footage plays, and is said to.
        const ClipPlaybackItemPtr later = build(clip);
        QVERIFY(waitForStart(playback, later, clip, nullptr));
        QVERIFY(!playback.isShowingProxy());
        QCOMPARE(playback.item(), later);
        QCOMPARE(showing.count(), 2);
        playback.setProxyItem(later, buildProxy(clip));
        QVERIFY(playback.isShowingProxy());
        QVERIFY(playback.item() != later);
        QCOMPARE(player->currentItem(), playback.item()->item);
        QCOMPARE(showing.count(), 3);

        // Another clip starts on its footage.
        Clip *other = addClip(shape, true);
        const ClipPlaybackItemPtr otherItem = build(other);
        QVERIFY(waitForStart(playback, otherItem, other, buildProxy(other)));
        QVERIFY(!playback.isShowingProxy());
        QCOMPARE(showing.count(), 4);
        QCOMPARE(playback.item(), otherItem);
    }

    // A rebuild readied on a new player, after the clip moved to its proxies on the one on
    // screen: it starts on them, and its start waits for their first frame.
    void startsOnTheProxiesAtOnce()
    {
        Clip *clip = addClip(Shape::Composition, true);
        const ClipPlaybackItemPtr item = build(clip);
        const ClipPlaybackItemPtr proxy = buildProxy(clip);
        QVERIFY(item && proxy);
        ClipPlayback playback(options());
        QList<bool> starts;
        playback.setItem(item, clip, [&](bool finished) { starts << finished; });
        media::SoftwareRenderer renderer(playback.player());
        playback.setProxyItem(item, proxy, true);
        QVERIFY(playback.isShowingProxy());
        QCOMPARE(playback.item(), proxy);
        QTRY_COMPARE_WITH_TIMEOUT(starts, QList<bool>{true}, 10000);
        QCOMPARE(playback.player()->currentItem(), proxy->item);
        QVERIFY(playback.player()->hasFrame());
        QCOMPARE(playback.clipTime(), clip->trimIn());
        QVERIFY(!playback.isPlaying());
        // Offered again, or for an item that no longer plays: nothing changes.
        playback.setProxyItem(item, buildProxy(clip), true);
        playback.setProxyItem(build(clip), buildProxy(clip), true);
        QCOMPARE(playback.item(), proxy);
        QCOMPARE(starts.size(), 1);
    }

    void staysOnTheFootage_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("withProxies");
        QTest::addColumn<double>("playedBeforeStall");
        QTest::newRow("no proxy") << Shape::SingleFile << false << 0.3;
        QTest::newRow("drops after two seconds") << Shape::SingleFile << true << 2.2;
        QTest::newRow("composition, after two seconds") << Shape::Composition << true << 2.2;
    }

    void staysOnTheFootage()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, withProxies);
        QFETCH(double, playedBeforeStall);
        Clip *clip = addClip(shape, withProxies);
        const ClipPlaybackItemPtr item = build(clip);
        const ClipPlaybackItemPtr proxy = buildProxy(clip);
        QVERIFY(item);
        QCOMPARE(proxy != nullptr, withProxies);

        ClipPlayback playback(options());
        std::unique_ptr<media::SoftwareRenderer> renderer;
        QVERIFY(waitForStart(playback, item, clip, nullptr, &renderer));
        media::Player *player = playback.player();
        QSignalSpy showing(&playback, &ClipPlayback::isShowingProxyChanged);

        playback.play();
        QTRY_VERIFY_WITH_TIMEOUT(playback.secondsPlayed() > playedBeforeStall, 10000);
        // Offered only now, so that drops of a loaded machine earlier on cannot decide.
        playback.setProxyItem(item, proxy);
        QCOMPARE(playback.hasProxy(), withProxies);
        const int before = player->playbackHealth().droppedFrames();
        stall();
        QTRY_VERIFY_WITH_TIMEOUT(player->playbackHealth().droppedFrames() - before >
                                     ProxySwitchRule::kToleratedDrops,
                                 10000);
        QVERIFY(!playback.isShowingProxy());
        QVERIFY(showing.isEmpty());
        QCOMPARE(playback.item(), item);
        QCOMPARE(player->currentItem(), item->item);
        QVERIFY(playback.isPlaying());
    }
};

QTEST_GUILESS_MAIN(TestProxySwitch)
#include "tst_proxyswitch.moc"
