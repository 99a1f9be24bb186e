/*
 * Checks what a VideoView draws by grabbing its window and reading a frame number or a pixel
 * colour back from the picture. The grey video and the half white, half black one are written once
 * and shared, while every test builds its own window, view and player. The view is handed to the
 * window's content item, whereas the test owns the player, so either side can be destroyed first
 * and both orders are tried. Most picture checks poll, since seeking and drawing finish some time
 * after the calls that start them.
 */
#include "GreyFrames.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/Asset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/VideoView.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

// Does not call play, so the picture settles on the frame at the target time. The seek is not
// waited for here, which is why callers poll the window.
std::unique_ptr<Player> pausedAt(const QString &path, double seconds)
{
    auto player =
        std::make_unique<Player>(tarnwick::test::quietPlayback(),
                                 PlayerItem::create(Asset::open(path)), VideoOutput::Render);
    player->seek(MediaTime::fromSeconds(seconds));
    return player;
}

QRgb pixelAt(const QImage &image, double x, double y)
{
    // The coordinates are fractions from 0 to 1, so they work whatever pixel size the grab has.
    // Scaling by size minus one keeps 1.0 on the last pixel: with 72 rows, y = 0.2 gives row
    // int(14.2) = 14.
    return image.pixel(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

} // namespace

class TestVideoView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_grey;
    QString m_halves; // white above, black below

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        QVERIFY(m_dir.isValid());
        m_grey = m_dir.filePath(QStringLiteral("grey.mp4"));
        QVERIFY_OK(makeGreyVideo(m_grey, 3.0, 30, true, QStringLiteral("libx264")));
        m_halves = m_dir.filePath(QStringLiteral("halves.mp4"));
        QString output;
        // The box covers rows 0 to 17 of 36, exactly the upper half. One second of footage leaves
        // the later seek to 0.5 s well inside the file.
        QCOMPARE(runProgram(QStringLiteral("ffmpeg"),
                            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("color=c=black:s=64x36:r=30:d=1,drawbox=x=0:y=0:"
                                            "w=64:h=18:color=white:t=fill"),
                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), m_halves},
                            &output),
                 0);
    }

    // What the window shows is the player's frame, the right way up; given another player
    // the view shows that one's, and back again.
    void showsThePausedFrameAndSwapsPlayers()
    {
        QQuickWindow window;
        window.resize(160, 90);
        auto *view = new VideoView(window.contentItem());
        view->setSize(QSizeF(160, 90));
        auto first = pausedAt(m_grey, 1.5);
        // The spy must exist before setPlayer, because the count is checked straight afterwards
        // without running the event loop.
        QSignalSpy playerChanged(view, &VideoView::playerChanged);
        view->setPlayer(first.get());
        QCOMPARE(playerChanged.size(), 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The macro evaluates its expression anew on every try, so each try grabs a fresh picture.
        QTRY_COMPARE_WITH_TIMEOUT(frameIndex(window.grabWindow()), indexAfterSeek(1.5), 5000);

        auto second = pausedAt(m_grey, 2.5);
        view->setPlayer(second.get());
        QTRY_COMPARE_WITH_TIMEOUT(frameIndex(window.grabWindow()), indexAfterSeek(2.5), 5000);

        // Playing on: the picture follows.
        second->play();
        // The view was paused at 2.5 s. At 30 frames a second 2.6 s lies three frames further on,
        // so the paused picture cannot satisfy this.
        QTRY_VERIFY_WITH_TIMEOUT(frameIndex(window.grabWindow()) > indexAfterSeek(2.6), 5000);
        second->pause();

        view->setPlayer(first.get());
        first->seek(MediaTime::fromSeconds(0.5));
        QTRY_COMPARE_WITH_TIMEOUT(frameIndex(window.grabWindow()), indexAfterSeek(0.5), 5000);

        // The shown player going away leaves black, not a crash.
        first.reset();
        QTRY_COMPARE_WITH_TIMEOUT(greyLevel(window.grabWindow()), 0, 5000);
        QVERIFY(!view->player());
    }

    void lastFrameStaysOnScreenAtTheEnd()
    {
        QQuickWindow window;
        window.resize(64, 36);
        auto *view = new VideoView(window.contentItem());
        view->setSize(QSizeF(64, 36));
        auto item = PlayerItem::create(Asset::open(m_grey));
        // Ends the item at 1 s of a 3 s file, so later frames exist that must not appear.
        item->setForwardPlaybackEndTime(MediaTime::fromSeconds(1.0));
        Player player(tarnwick::test::quietPlayback(), item, VideoOutput::Render);
        view->setPlayer(&player);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy ended(&player, &Player::playedToEnd);
        player.seek(MediaTime::fromSeconds(0.8));
        player.play();
        QVERIFY(ended.wait(5000));
        // Time in which a view that blanks or moves on after the end would do so, since the grab
        // below is taken once.
        QTest::qWait(300);
        const int shown = frameIndex(window.grabWindow());
        // The last frame before 1.0 s starts one frame earlier, at index 29. A neighbouring frame
        // is accepted too.
        QVERIFY2(indexDistance(shown, expectedIndex(1.0 - oneFrame())) <= 1,
                 qPrintable(QString::number(shown)));
    }

    void drawsTheRightWayUp()
    {
        QQuickWindow window;
        window.resize(128, 72);
        auto *view = new VideoView(window.contentItem());
        view->setSize(QSizeF(128, 72));
        auto player = pausedAt(m_halves, 0.5);
        view->setPlayer(player.get());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(qRed(pixelAt(window.grabWindow(), 0.5, 0.2)) > 200, 5000);
        // Needs no polling: the white upper half has just been seen, so the frame is already on
        // screen.
        QVERIFY(qRed(pixelAt(window.grabWindow(), 0.5, 0.8)) < 50);
    }

    void viewGoingAwayFirstIsSafe()
    {
        auto player = pausedAt(m_grey, 1.0);
        {
            QQuickWindow window;
            window.resize(64, 36);
            auto *view = new VideoView(window.contentItem());
            view->setSize(QSizeF(64, 36));
            view->setPlayer(player.get());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_COMPARE_WITH_TIMEOUT(frameIndex(window.grabWindow()), indexAfterSeek(1.0), 5000);
        }
        // The window and its view are gone by now, so the player produces frames with nothing to
        // show them before it is destroyed itself.
        player->play();
        QTest::qWait(200);
        player.reset();
    }
};

QTEST_MAIN(TestVideoView)
#include "tst_videoview.moc"
