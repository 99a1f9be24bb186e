#include "GreyFrames.h"
#include "OneSessionLibrary.h"
#include "QueueShapeBuilder.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Player.h"
#include "media/PlayerPool.h"
#include "media/QueuePlayer.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ClipPlayback.h"
#include "playback/PlaybackStage.h"

#include <QCoroTask>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

PlaybackStage::Options stageOptions(int places)
{
    PlaybackStage::Options options;
    options.playback.playbackSettings = quietPlayback();
    // Without video output a player decodes without a renderer, and reports its frames.
    options.playback.videoOutput = media::VideoOutput::None;
    options.places = places;
    return options;
}

bool isQueue(const media::Player *player)
{
    return qobject_cast<const media::QueuePlayer *>(player) != nullptr;
}

} // namespace

// The players a screen draws, driven directly on real players: which place an item goes to,
// the front and the one ahead, first frames, retiring, and never more than its places.
class TestPlaybackStage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    QStringList m_chapters;
    OneSessionLibrary m_library;
    ClipPlaybackItemPtr m_fileItem;
    ClipPlaybackItemPtr m_queueItem;
    Clip *m_fileClip = nullptr;
    Clip *m_queueClip = nullptr;

    ClipPlaybackItemPtr build(bool queue, Clip *clip)
    {
        std::unique_ptr<ClipCompositionBuilder> builder =
            queue ? std::make_unique<QueueShapeBuilder>(m_library.rootUrl())
                  : std::make_unique<ClipCompositionBuilder>(m_library.rootUrl());
        auto built = QCoro::waitFor(builder->buildItem(clip, clip->markers()));
        return built ? std::make_shared<const ClipPlaybackItem>(std::move(*built)) : nullptr;
    }
    const ClipPlaybackItemPtr &item(const QString &shape) const
    {
        return shape == QLatin1String("queue") ? m_queueItem : m_fileItem;
    }
    Clip *clip(const QString &shape) const
    {
        return shape == QLatin1String("queue") ? m_queueClip : m_fileClip;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_library.isValid(), qPrintable(m_library.error()));
        m_file = m_dir.filePath(QStringLiteral("file.mp4"));
        QVERIFY_OK(makeGreyVideo(m_file, 2.0, 30, false, QStringLiteral("libx264")));
        for (int i = 1; i <= 2; ++i) {
            m_chapters << m_dir.filePath(QStringLiteral("chapter%1.mp4").arg(i));
            QVERIFY_OK(makeGreyVideo(m_chapters.last(), 1.0, 30, false, QStringLiteral("libx264")));
        }
        m_fileClip = m_library.addClip(QStringLiteral("File"), {m_file}, 0.2, 1.8, {});
        m_queueClip = m_library.addClip(QStringLiteral("Queue"), m_chapters, 0.2, 1.8, {});
        m_fileItem = build(false, m_fileClip);
        m_queueItem = build(true, m_queueClip);
        QVERIFY(m_fileItem && !m_fileItem->isQueue());
        QVERIFY(m_queueItem && m_queueItem->isQueue());
    }

    // Steps, in order: "file@N" / "queue@N" load that shape at place N, "front@N" brings
    // place N to the front. Then an item of `shape` goes to `expected`.
    void placeFor_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("expected");
        QTest::newRow("an empty stage: its first place") << 2 << QStringList{} << "file" << 0;
        QTest::newRow("a player of the item's shape takes it")
            << 2 << QStringList{"file@0", "queue@1"} << "queue" << 1;
        QTest::newRow("of two of that shape, the one used longest ago")
            << 2 << QStringList{"file@1", "file@0"} << "file" << 1;
        QTest::newRow("never the front")
            << 2 << QStringList{"file@0", "file@1", "front@0"} << "file" << 1;
        QTest::newRow("no player of that shape: an empty place")
            << 3 << QStringList{"file@0", "file@1"} << "queue" << 2;
        QTest::newRow("none of that shape, none empty: used longest ago, not the front")
            << 2 << QStringList{"file@0", "file@1", "front@0"} << "queue" << 1;
        QTest::newRow("being brought to the front counts as use")
            << 3 << QStringList{"file@0", "file@1", "file@2", "front@0", "front@2"} << "queue" << 1;
        QTest::newRow("a stage of one place reuses its front")
            << 1 << QStringList{"file@0", "front@0"} << "queue" << 0;
    }
    void placeFor()
    {
        QFETCH(int, places);
        QFETCH(QStringList, steps);
        QFETCH(QString, shape);
        QFETCH(int, expected);
        PlaybackStage stage(stageOptions(places));
        for (const QString &step : steps) {
            const QStringList parts = step.split('@');
            const int place = parts[1].toInt();
            if (parts[0] == QLatin1String("front"))
                stage.setFront(stage.at(place));
            else
                QVERIFY(stage.load(place, item(parts[0]), clip(parts[0])));
        }
        QCOMPARE(stage.placeFor(*item(shape)), expected);
    }

    // However many items come, of either shape, the stage never holds more playbacks or
    // players than it has places, and an item of the shape already there keeps its player.
    void atMostItsPlaces_data()
    {
        QTest::addColumn<int>("places");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }
    void atMostItsPlaces()
    {
        QFETCH(int, places);
        PlaybackStage stage(stageOptions(places));
        QCOMPARE(stage.players().size(), places);
        QVERIFY(!stage.load(places, m_fileItem, m_fileClip));
        QVERIFY(!stage.load(-1, m_fileItem, m_fileClip));
        const QStringList shapes{"file", "queue", "queue", "file", "file", "queue", "file"};
        for (int round = 0; round < 3; ++round) {
            for (const QString &shape : shapes) {
                const int place = stage.placeFor(*item(shape));
                QVERIFY(place >= 0 && place < places);
                const QPointer<media::Player> before =
                    stage.at(place) ? stage.at(place)->player() : nullptr;
                const bool sameShape = before && isQueue(before) == item(shape)->isQueue();
                ClipPlayback *playback = stage.load(place, item(shape), clip(shape));
                QVERIFY(playback);
                stage.setFront(playback);
                QCOMPARE(isQueue(playback->player()), shape == QLatin1String("queue"));
                if (sameShape)
                    QCOMPARE(playback->player(), before.data());
                QVERIFY(stage.findChildren<ClipPlayback *>().size() <= places);
                QCOMPARE(stage.players().size(), places);
            }
        }
        // Players replaced for another shape are given back: no more in use than places.
        QTRY_VERIFY(media::PlayerPool::shared().lentCount() <= places);
    }

    // The front and the one ahead; promoting, and retiring either.
    void frontAheadAndRetiring()
    {
        PlaybackStage stage(stageOptions(2));
        QSignalSpy fronts(&stage, &PlaybackStage::frontChanged);
        QSignalSpy aheads(&stage, &PlaybackStage::aheadChanged);
        QSignalSpy retiring(&stage, &PlaybackStage::aboutToRetire);
        QSignalSpy made(&stage, &PlaybackStage::playbackMade);
        QVERIFY(!stage.front());
        QCOMPARE(stage.frontPlace(), -1);

        ClipPlayback *first = stage.load(0, m_fileItem, m_fileClip);
        QCOMPARE(made.count(), 1);
        QCOMPARE(made.first().at(1).toInt(), 0);
        stage.setFront(first);
        QCOMPARE(stage.front(), first);
        QCOMPARE(fronts.count(), 1);
        ClipPlayback *second = stage.load(1, m_queueItem, m_queueClip);
        stage.setAhead(second);
        QCOMPARE(stage.ahead(), second);
        QCOMPARE(aheads.count(), 1);
        // Loading again where a playback is makes none.
        QCOMPARE(stage.load(1, m_queueItem, m_queueClip), second);
        QCOMPARE(made.count(), 2);

        stage.promoteAhead();
        QCOMPARE(stage.front(), second);
        QCOMPARE(stage.frontPlace(), 1);
        QVERIFY(!stage.ahead());
        QCOMPARE(stage.at(0), first);

        // The one no longer in front, let go: cleared at once, deleted once the loop runs; its
        // player given back for the next playback.
        const QPointer<ClipPlayback> gone(first);
        const QPointer<media::Player> goneplayer(first->player());
        QSignalSpy players(&stage, &PlaybackStage::playersChanged);
        stage.retire(first);
        QCOMPARE(retiring.count(), 1);
        QCOMPARE(retiring.first().at(1).toInt(), 0);
        QVERIFY(players.count() >= 1);
        QVERIFY(!stage.at(0));
        QVERIFY(!stage.players().at(0));
        QCOMPARE(stage.front(), second);
        QVERIFY(gone && !gone->item() && !gone->player());
        QTRY_VERIFY(!gone);
        QVERIFY(!goneplayer || media::PlayerPool::shared().holds(goneplayer));

        // Retiring the front leaves none in front; the place is empty and made anew on use.
        const int frontsBefore = int(fronts.count());
        stage.retire(stage.frontPlace());
        QVERIFY(!stage.front());
        QCOMPARE(fronts.count(), frontsBefore + 1);
        stage.retire(7); // out of range: nothing
        ClipPlayback *fresh = stage.load(1, m_fileItem, m_fileClip);
        QVERIFY(fresh && fresh != second);
        QCOMPARE(made.count(), 3);
        stage.setAhead(fresh);
        stage.retireAll();
        QVERIFY(!stage.ahead());
        QCOMPARE(stage.players(), (QList<media::Player *>{nullptr, nullptr}));
    }

    // Each place knows whether it drew a frame of the item it was last given: false from the
    // load until the player shows one, for the front and the one ahead alike.
    void firstFrames()
    {
        PlaybackStage stage(stageOptions(2));
        QSignalSpy shown(&stage, &PlaybackStage::firstFrameShown);
        ClipPlayback *front = stage.load(0, m_fileItem, m_fileClip);
        stage.setFront(front);
        QVERIFY(!stage.hasFirstFrame(front));
        QVERIFY(!stage.isFrontReady());
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(0).value<ClipPlayback *>(), front);
        QVERIFY(stage.hasFirstFrame(front));
        QVERIFY(stage.isFrontReady());

        ClipPlayback *ahead = stage.load(1, m_queueItem, m_queueClip);
        stage.setAhead(ahead);
        QVERIFY(!stage.hasFirstFrame(ahead));
        QVERIFY(stage.isFrontReady());
        QTRY_COMPARE(shown.count(), 2);
        QVERIFY(stage.hasFirstFrame(ahead));

        // Given another item, the front waits for that item's frame, in the same player.
        media::Player *player = front->player();
        QCOMPARE(stage.load(0, m_fileItem, m_fileClip), front);
        QCOMPARE(front->player(), player);
        QVERIFY(!stage.isFrontReady());
        QTRY_VERIFY(stage.isFrontReady());
        QCOMPARE(shown.count(), 3);

        // A retired one has none, nor does a playback of another stage.
        stage.retire(ahead);
        QVERIFY(!stage.hasFirstFrame(ahead));
        QVERIFY(!stage.hasFirstFrame(nullptr));
    }
};

QTEST_MAIN(TestPlaybackStage)
#include "tst_playbackstage.moc"
