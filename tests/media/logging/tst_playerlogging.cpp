#include "LoggingFixtures.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/Player.h"
#include "media/PlayerItem.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cstdio>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

// The child's steps, in order. libmpv makes its own handler FFmpeg's when the first player of
// the process starts, and FFmpeg's default printer again when that player goes, even while
// others still play; FFmpeg's messages are logged the same way throughout.
const QString kInspectBefore = QStringLiteral("inspect before any player");
const QString kPlayGood = QStringLiteral("play the good file in the first player");
const QString kPlayFirst = QStringLiteral("play the broken file in the first player");
const QString kInspectBeside = QStringLiteral("inspect beside a playing player");
const QString kPlayAfterFirst =
    QStringLiteral("play the broken file once the first player is gone");
const QString kInspectAfter = QStringLiteral("inspect after the players are gone");

const char *kChildFlag = "--child";

void mark(const QString &step)
{
    std::fprintf(stderr, "%s\n", qPrintable(kStepMarker + step));
    std::fflush(stderr);
}

bool inspectionFails(const QString &path)
{
    const std::shared_ptr<Asset> asset = Asset::open(path);
    return !QCoro::waitFor(asset->loadHeader()).ok();
}

bool fails(Player &player, const PlayerItemPtr &item)
{
    QSignalSpy failed(&player, &Player::failed);
    player.replaceCurrentItem(item);
    return failed.wait(60000);
}

// The child process: a broken file inspected and played around a good one playing. What
// went wrong goes to standard output; standard error is what is being tested.
int runChildSteps(const QString &good, const QString &broken)
{
    const auto item = [](const QString &path) { return PlayerItem::create(Asset::open(path)); };
    const auto plays = [](Player &player) {
        player.play();
        return QTest::qWaitFor([&] { return player.currentTime() > MediaTime::zero(); }, 60000);
    };

    mark(kInspectBefore);
    if (!inspectionFails(broken))
        return std::printf("the broken file was read\n"), 1;

    mark(kPlayGood);
    auto first = std::make_unique<Player>(tarnwick::test::quietPlayback(), item(good));
    if (!plays(*first))
        return std::printf("the good file did not play: %s\n", qPrintable(first->errorString())), 1;

    mark(kPlayFirst);
    if (!fails(*first, item(broken)))
        return std::printf("the broken file did not fail in the first player\n"), 1;

    mark(kInspectBeside);
    auto second = std::make_unique<Player>(tarnwick::test::quietPlayback(), item(good));
    if (!plays(*second))
        return std::printf("the good file did not play: %s\n", qPrintable(second->errorString())),
               1;
    if (!inspectionFails(broken))
        return std::printf("the broken file was read\n"), 1;

    // Handles are destroyed on the global pool.
    first.reset();
    QThreadPool::globalInstance()->waitForDone();
    mark(kPlayAfterFirst);
    if (!fails(*second, item(broken)))
        return std::printf("the broken file did not fail in the second player\n"), 1;

    second.reset();
    QThreadPool::globalInstance()->waitForDone();
    mark(kInspectAfter);
    if (!inspectionFails(broken))
        return std::printf("the broken file was read\n"), 1;
    return 0;
}

} // namespace

// What libmpv and FFmpeg say while players run over a broken recording, seen on the standard
// error of a child process running this executable: only lines of the media category, none at
// all where nothing failed, and with the media category's debug messages on, each naming the
// file it concerns.
class TestPlayerLogging : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_good;
    QString m_broken;

    ChildRun runSteps(const QString &rules = {})
    {
        return runChild(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kChildFlag), m_good, m_broken}, rules);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_good = m_dir.filePath(QStringLiteral("good.mp4"));
        m_broken = m_dir.filePath(QStringLiteral("broken.mp4"));
        VideoFixture good;
        good.seconds = 2.0;
        QVERIFY_OK(makeVideo(m_good, good));
        QVERIFY_OK(makeTruncatedMp4(m_broken));
    }

    void defaultLoggingLetsNoLibraryPrint()
    {
        const ChildRun run = runSteps();
        QVERIFY2(run.exitCode == 0, run.out.constData());
        const QString all = joined(run.errLines);
        QVERIFY2(foreignLines(run.errLines).isEmpty(), qPrintable(all));
        QVERIFY2(linesWithAddresses(run.errLines).isEmpty(), qPrintable(all));
        // An inspection that failed (its caller has the failure): not a line. A good file
        // playing: not a line either (how it is decoded is told at debug). Beside a player
        // that just failed, whose notes may still be arriving, the inspection adds none.
        for (const QString &step : {kInspectBefore, kInspectAfter, kPlayGood})
            QVERIFY2(linesOfStep(run.errLines, step).isEmpty(), qPrintable(step + u'\n' + all));
        QVERIFY2(linesContaining(run.errLines, m_good).isEmpty(), qPrintable(all));
        QVERIFY2(
            linesContaining(linesOfStep(run.errLines, kInspectBeside), kNoMovieHeader).isEmpty(),
            qPrintable(all));
    }

    void debugLoggingNamesTheFile()
    {
        const ChildRun run = runSteps(QStringLiteral("tarnwick.media.debug=true"));
        QVERIFY2(run.exitCode == 0, run.out.constData());
        const QString all = joined(run.errLines);
        QVERIFY2(foreignLines(run.errLines).isEmpty(), qPrintable(all));
        QVERIFY2(linesWithAddresses(run.errLines).isEmpty(), qPrintable(all));

        const QString aboutBroken = kMediaLinePrefix + m_broken + QStringLiteral(": ");
        for (const QString &step : {kInspectBefore, kInspectBeside, kInspectAfter}) {
            const QStringList reports =
                linesContaining(linesOfStep(run.errLines, step), kNoMovieHeader);
            QVERIFY2(reports.size() == 1, qPrintable(step + u'\n' + all));
            QVERIFY2(reports.first().startsWith(aboutBroken), qPrintable(reports.first()));
        }

        // The player's demuxer says what FFmpeg found, and mpv why it gave up, both of the file.
        for (const QString &step : {kPlayFirst, kPlayAfterFirst}) {
            bool demuxerSaid = false;
            bool mpvSaid = false;
            for (const QString &line : linesOfStep(run.errLines, step)) {
                demuxerSaid =
                    demuxerSaid || (line.startsWith(aboutBroken + QStringLiteral("FFmpeg ")) &&
                                    line.contains(kNoMovieHeader));
                mpvSaid = mpvSaid || line.startsWith(aboutBroken + QStringLiteral("mpv "));
            }
            QVERIFY2(demuxerSaid, qPrintable(step + u'\n' + all));
            QVERIFY2(mpvSaid, qPrintable(step + u'\n' + all));
        }
        // Each load of the good file says once how its video is decoded.
        const QString decoding =
            kMediaLinePrefix + m_good + QStringLiteral(": decoding h264 in software");
        QCOMPARE(linesContaining(run.errLines, m_good + QStringLiteral(": decoding")),
                 (QStringList{decoding, decoding}));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChildSteps(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestPlayerLogging test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerlogging.moc"
