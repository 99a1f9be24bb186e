#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

// The frames a player could not show in time, as mpv counts them for the item that plays.
class TestPlaybackHealth : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_grey;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_grey = m_dir.filePath(QStringLiteral("grey.mp4"));
        QVERIFY_OK(makeGreyVideo(m_grey, 4.0, 30, true, QStringLiteral("libx264")));
    }

    // A stalled output drops the frames whose time passed meanwhile; the counts are the
    // item's own, and start again from zero with the next.
    void countsTheFramesAStallDropped()
    {
        Player player(quietPlayback(), PlayerItem::create(Asset::open(m_grey)),
                      VideoOutput::Render);
        SoftwareRenderer renderer(&player);
        QSignalSpy changed(&player, &Player::playbackHealthChanged);
        QCOMPARE(player.playbackHealth(), PlaybackHealth{});
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.currentTime() > MediaTime::fromSeconds(0.3), 8000);
        // Nothing renders while the main thread is held; the sound's clock runs on.
        QThread::msleep(800);
        QTRY_VERIFY_WITH_TIMEOUT(player.playbackHealth().droppedFrames() > 0, 8000);
        QVERIFY(!changed.isEmpty());
        const PlaybackHealth health = player.playbackHealth();
        QCOMPARE(health.droppedFrames(), health.decoderDroppedFrames + health.outputDroppedFrames);
        QVERIFY(health.lateFrames >= 0);
        // As QML reads it.
        const QVariant property = player.property("playbackHealth");
        QCOMPARE(property.value<PlaybackHealth>(), player.playbackHealth());

        player.pause();
        changed.clear();
        player.replaceCurrentItem(PlayerItem::create(Asset::open(m_grey)));
        QCOMPARE(player.playbackHealth(), PlaybackHealth{});
        QCOMPARE(changed.size(), 1);
        player.seek(MediaTime::fromSeconds(1.0));
        QTRY_VERIFY_WITH_TIMEOUT(
            renderer.frameCount() > 0 && player.currentTime() == MediaTime::fromSeconds(1.0), 8000);
        QTest::qWait(200);
        QCOMPARE(player.playbackHealth(), PlaybackHealth{});
    }
};

QTEST_GUILESS_MAIN(TestPlaybackHealth)
#include "tst_playbackhealth.moc"
