#include "GreyFrames.h"
#include "ResultChecks.h"
#include "WindowFixture.h"
#include "media/MpvCore.h"
#include "media/Player.h"
#include "media/PlayerPool.h"
#include "playback/ClipPlayback.h"
#include "review/ClipDetailState.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::playback;
using namespace tarnwick::review;

// The next clip's review screen, made ahead: once the screen in front shows its frame and is
// paused, the clip after it in the list is loaded behind it, and selecting that clip brings
// its frame at the in point on the first frame drawn after the selection.
class TestReviewPreroll : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QTemporaryDir m_settings; // the stored player height stays with the test
    QString m_grey;           // 3 s at 30 fps, frame n grey 4n
    std::unique_ptr<WindowFixture> m_fixture;
    Project *m_session = nullptr;
    QList<Clip *> m_clips;

    QQuickItem *screen(const char *name) const
    {
        return findNamed(m_fixture->scene(), QLatin1String(name));
    }
    static ClipDetailState *detailOf(QQuickItem *screen)
    {
        return screen ? screen->property("detail").value<ClipDetailState *>() : nullptr;
    }
    ClipDetailState *front() const { return detailOf(screen("clipDetail")); }
    ClipDetailState *ahead() const { return detailOf(screen("clipDetailAhead")); }
    // Every clip screen in the window, in front or not.
    QList<QQuickItem *> allScreens() const
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> todo{f().scene()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeLast();
            if (detailOf(item))
                found << item;
            else
                todo << item->childItems();
        }
        return found;
    }
    int screens() const { return int(allScreens().size()); }
    // The players the screens hold: their stages' and their scrub players.
    int players() const
    {
        int count = 0;
        for (QQuickItem *screen : allScreens()) {
            const ClipDetailState *detail = detailOf(screen);
            for (const media::Player *player :
                 {detail->firstSlotPlayer(), detail->secondSlotPlayer(),
                  detail->preview()->player()})
                count += player ? 1 : 0;
        }
        return count;
    }
    WindowFixture &f() const { return *m_fixture; }

    // The frame index the window shows in the middle of the front screen's picture.
    int shownIndex() const
    {
        QQuickItem *player = findNamed(screen("clipDetail"), QStringLiteral("playerView"));
        if (!player)
            return -2;
        const QImage image = f().window()->grabWindow();
        const QPoint centre =
            player->mapToScene(QPointF(player->width() / 2, player->height() * 0.4)).toPoint();
        return frameIndex(image.copy(QRect(centre, QSize(1, 1))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        WindowFixture::cacheHome();
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        m_grey = m_media.filePath("grey.mp4");
        QVERIFY_OK(makeGreyVideo(m_grey, 3.0, 30, false, "libx264", QSize(160, 90)));
    }

    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(f().openStore());
        m_session = f().addSession(QDate(2025, 3, 14));
        QDir().mkpath(f().root() + "/2025-03-14");
        m_clips.clear();
        // In points 0.5 s, 1 s and 1.5 s: frames 15, 30 and 45.
        for (int i = 0; i < 3; ++i) {
            const QString name = QString("2025-03-14/GX01000%1.MP4").arg(i + 1);
            QVERIFY(QFile::copy(m_grey, f().root() + '/' + name));
            Clip *clip = f().addClip(m_session, QString("Clip %1").arg(i + 1), "Ana", i, {name});
            clip->setTrimIn(MediaTime::fromSeconds(0.5 * (i + 1)));
            m_clips << clip;
        }
        QVERIFY(f().show());
        f().state()->setSelectedProject(m_session);
    }
    void cleanup() { m_fixture.reset(); }

    void selectedNextClipShowsItsInPointAtOnce()
    {
        f().state()->setSelectedClip(m_clips[0]);
        QTRY_VERIFY(front() && front()->isFrameShown());
        QCOMPARE(front()->clip(), m_clips[0]);
        // Clip 2's screen, behind, loaded and paused on its in point; it takes no input.
        QTRY_VERIFY(ahead() && ahead()->isFrameShown());
        QCOMPARE(ahead()->clip(), m_clips[1]);
        QVERIFY(!screen("clipDetailAhead")->isEnabled());
        QVERIFY(screen("clipDetailAhead")->z() < screen("clipDetail")->z());
        QVERIFY(!ahead()->transport()->isPlaying());
        QTRY_COMPARE(shownIndex(), indexAfterSeek(0.5));
        QCOMPARE(screens(), 2);
        QCOMPARE(players(), 2);

        QPointer<ClipDetailState> first = front();
        QPointer<ClipDetailState> second = ahead();
        f().state()->setSelectedClip(m_clips[1]);
        // The same screen, already showing its frame: nothing to load.
        QCOMPARE(front(), second.data());
        QVERIFY(front()->isFrameShown());
        QCOMPARE(shownIndex(), indexAfterSeek(1.0));
        QVERIFY(screen("clipDetail")->isEnabled());
        QTRY_VERIFY(first.isNull());

        // Clip 3 next; never more than two screens and two players.
        QTRY_VERIFY(ahead() && ahead()->clip() == m_clips[2] && ahead()->isFrameShown());
        QCOMPARE(screens(), 2);
        QCOMPARE(players(), 2);

        // Back to clip 1: a new screen; clip 2's leaves the front and is not kept.
        f().state()->setSelectedClip(m_clips[0]);
        QTRY_VERIFY(second.isNull());
        QTRY_VERIFY(front() && front()->clip() == m_clips[0] && front()->isFrameShown());
        QTRY_COMPARE(shownIndex(), indexAfterSeek(0.5));
        QTRY_VERIFY(ahead() && ahead()->clip() == m_clips[1] && ahead()->isFrameShown());
        QVERIFY(screens() <= 2);
    }

    // Clip after clip, each screen shows its own in point, in players handed on from the
    // screens before: the players, mpv handles and clip playbacks alive stay bounded.
    void manySelectionsKeepPlayersBounded()
    {
        const int playersBefore = media::Player::liveCount();
        const int handlesBefore = media::MpvCore::liveCount();
        // Next clips (made ahead) and jumps back (made anew), in turn.
        const int order[] = {0, 1, 2, 0, 2, 1, 0, 1, 2, 1, 0, 2};
        for (int n = 0; n < int(std::size(order)); ++n) {
            const int i = order[n];
            f().state()->setSelectedClip(m_clips[i]);
            QTRY_VERIFY(front() && front()->clip() == m_clips[i] && front()->isFrameShown());
            QTRY_COMPARE(shownIndex(), indexAfterSeek(0.5 * (i + 1)));
            QVERIFY(screens() <= 2);
            QVERIFY(players() <= 4);
            // In use by at most two screens, plus those the pool keeps.
            const int bound = 4 + media::PlayerPool::shared().capacity();
            QTRY_VERIFY(media::Player::liveCount() - playersBefore <= bound);
            QTRY_VERIFY(media::MpvCore::liveCount() - handlesBefore <= bound);
            QTRY_VERIFY(ClipPlayback::liveCount() <= 4);
        }
    }

    // A divider dragged in front sizes the player of the screen made ahead as well: the height
    // is one for every clip.
    void theScreenAheadFollowsTheDivider()
    {
        f().state()->setSelectedClip(m_clips[0]);
        QTRY_VERIFY(ahead() && ahead()->isFrameShown());
        const double before = front()->playerHeight();
        QCOMPARE(ahead()->playerHeight(), before);
        QQuickItem *divider = findNamed(screen("clipDetail"), QStringLiteral("resizeDivider"));
        QQuickItem *shown = findNamed(screen("clipDetail"), QStringLiteral("playerView"));
        QVERIFY(divider && shown);
        // Laid out: the divider lies under the player, which has its height.
        QTRY_VERIFY(shown->height() == front()->drawnPlayerHeight() &&
                    divider->mapToScene({0, 0}).y() > shown->mapToScene({0, shown->height()}).y());
        const QPoint from = centreInWindow(divider);
        QTest::mousePress(f().window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(f().window(), from + QPoint(0, -10 * i));
        QTest::mouseRelease(f().window(), Qt::LeftButton, {}, from + QPoint(0, -80));
        QTRY_VERIFY(front()->playerHeight() < before - 40);
        QCOMPARE(ahead()->playerHeight(), front()->playerHeight());

        f().state()->setSelectedClip(m_clips[1]);
        QQuickItem *player = findNamed(screen("clipDetail"), QStringLiteral("playerView"));
        QTRY_COMPARE(player->height(), front()->drawnPlayerHeight());
        QVERIFY(player->height() < before - 40);
    }

    // The last clip has none after it; a session change takes every screen away.
    void lastClipAndSessionChange()
    {
        f().state()->setSelectedClip(m_clips[2]);
        QTRY_VERIFY(front() && front()->isFrameShown());
        QCOMPARE(ahead(), nullptr);
        QCOMPARE(screens(), 1);
        f().state()->setSelectedProject(nullptr);
        QTRY_COMPARE(screens(), 0);
    }
};

QTEST_MAIN(TestReviewPreroll)
#include "tst_reviewpreroll.moc"
