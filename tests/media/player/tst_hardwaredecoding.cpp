/*
 * Checks which hardware decoders mpv is asked for, and that playback shows the right frames and
 * logs how it decodes, in software too. A Qt message handler, installed once for all cases, copies
 * the media category's lines into one shared store behind a mutex; takeLines() empties it, while
 * decodingLines() looks without emptying and can be polled. The playback cases clear the store,
 * play a generated file and then judge the lines that came. Settings are written to a temporary
 * folder, and the last case depends on no choice being stored there yet.
 */
#include "GreyFrames.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/Asset.h"
#include "media/HardwareDecoders.h"
#include "media/MpvCore.h"
#include "media/PlaybackSettings.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/view/SoftwareRenderer.h"
#include "media/view/VideoView.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <mpv/client.h>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

// What the media category says while a case runs, from any thread.
struct MediaLines {
    QMutex mutex;
    QList<QPair<QtMsgType, QString>> lines;
    QtMessageHandler previous = nullptr;
};
MediaLines g_media;

// Runs on whichever thread logs. The lock is released before the message goes on to the earlier
// handler, so that handler is not called with it held; messages of other categories are passed on
// uncollected.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "tarnwick.media") == 0) {
        QMutexLocker lock(&g_media.mutex);
        g_media.lines.append({type, message});
    }
    if (g_media.previous)
        g_media.previous(type, context, message);
}

QList<QPair<QtMsgType, QString>> takeLines()
{
    // Taking and emptying happen under one lock, so a line logged meanwhile is in this result or
    // the next, not lost between them.
    QMutexLocker lock(&g_media.mutex);
    return std::exchange(g_media.lines, {});
}

// The player's lines saying how a file is decoded.
QList<QPair<QtMsgType, QString>> decodingLines()
{
    QMutexLocker lock(&g_media.mutex);
    QList<QPair<QtMsgType, QString>> found;
    for (const auto &line : g_media.lines)
        if (line.second.contains(QLatin1String(": decoding ")))
            found << line;
    return found;
}

QString mpvString(Player &player, const char *name)
{
    // mpv allocates the string and the caller frees it, after the copy. A property that cannot be
    // read gives null, which becomes an empty text.
    char *value = mpv_get_property_string(player.core()->handle(), name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

// What the player asks of mpv with hardware decoding on: this machine's interfaces only.
QString machineHwdec()
{
    // Computed from the interfaces found here, so the comparisons hold on machines with and
    // without a hardware decoder.
    return QString::fromLatin1(hardwareDecodersFor(DecodingInterfaces::ofThisMachine()).hwdec);
}

// Sound to the null output; decoding as the settings' default (hardware where there is one).
std::unique_ptr<PlaybackSettings> silentSettings()
{
    auto settings = std::make_unique<PlaybackSettings>(PlaybackSettings::AudioMemory::Transient);
    settings->setAudioDriver(QStringLiteral("null"));
    return settings;
}

} // namespace

// Hardware decoding is asked for by default; on a machine without a hardware decoder (this one)
// mpv decodes in software without a complaint, and the log says once per file which it does.
class TestHardwareDecoding : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    QString m_h264;
    QString m_hevc;

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        QVERIFY(m_dir.isValid() && m_settings.isValid());
        // The two names and the path decide where default QSettings objects keep their data.
        // setPath does not reach objects that already exist, so this comes before the first
        // PlaybackSettings.
        QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTests"));
        QCoreApplication::setApplicationName(QStringLiteral("HardwareDecoding"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_h264 = m_dir.filePath(QStringLiteral("grey-h264.mp4"));
        m_hevc = m_dir.filePath(QStringLiteral("grey-hevc.mp4"));
        QVERIFY_OK(makeGreyVideo(m_h264, 2.0, 30, false, QStringLiteral("libx264")));
        QVERIFY_OK(makeGreyVideo(m_hevc, 2.0, 30, false, QStringLiteral("libx265")));
        g_media.previous = qInstallMessageHandler(collect);
        // The decoding lines are at debug, out of the terminal's way.
        QLoggingCategory::setFilterRules(QStringLiteral("tarnwick.media.debug=true"));
    }

    // Puts the earlier handler back, so messages logged while the program exits no longer reach
    // g_media.
    void cleanupTestCase() { qInstallMessageHandler(g_media.previous); }

    // mpv probes only the interfaces there are: none at all on a machine without them.
    void theDecodersAreThoseOfTheMachine_data()
    {
        QTest::addColumn<bool>("renderNode");
        QTest::addColumn<bool>("nvidia");
        QTest::addColumn<QByteArray>("hwdec");
        QTest::addColumn<QByteArray>("interop");
        QTest::newRow("none") << false << false << QByteArray("no") << QByteArray("no");
        QTest::newRow("render node") << true << false << QByteArray("vaapi") << QByteArray("vaapi");
        QTest::newRow("nvidia library")
            << false << true << QByteArray("nvdec") << QByteArray("cuda");
        QTest::newRow("both") << true << true << QByteArray("auto-safe") << QByteArray("auto");
    }
    void theDecodersAreThoseOfTheMachine()
    {
        QFETCH(bool, renderNode);
        QFETCH(bool, nvidia);
        QFETCH(QByteArray, hwdec);
        QFETCH(QByteArray, interop);
        // The interfaces are made up from the row, so all four combinations run whatever the
        // machine has.
        const HardwareDecoders decoders = hardwareDecodersFor({renderNode, nvidia});
        QCOMPARE(decoders.hwdec, hwdec);
        QCOMPARE(decoders.interop, interop);
        QCOMPARE(decoders.any(), renderNode || nvidia);
    }

    // Rendered into memory and through the OpenGL render API with its hardware interop: the
    // frames are right, nothing warns, and each file's load says how it is decoded, once.
    void fallsBackToSoftwareAndSaysSoOncePerFile_data()
    {
        QTest::addColumn<bool>("openGL");
        QTest::addColumn<QString>("codec");
        QTest::newRow("in memory, h264") << false << QStringLiteral("h264");
        QTest::newRow("in memory, hevc") << false << QStringLiteral("hevc");
        QTest::newRow("OpenGL, h264") << true << QStringLiteral("h264");
        QTest::newRow("OpenGL, hevc") << true << QStringLiteral("hevc");
    }
    void fallsBackToSoftwareAndSaysSoOncePerFile()
    {
        QFETCH(bool, openGL);
        QFETCH(QString, codec);
        const QString path = codec == QLatin1String("h264") ? m_h264 : m_hevc;
        // The counts below are exact, so lines of an earlier case must go first.
        takeLines();
        const auto settings = silentSettings();
        QVERIFY(settings->hardwareDecodingEnabled());
        Player player(settings.get(), PlayerItem::create(Asset::open(path)), VideoOutput::Render);
        // hwdec is what mpv was asked for, not what it ended up using, so it is the same when
        // decoding falls back to software.
        QCOMPARE(mpvString(player, "hwdec"), machineHwdec());

        // Declared after the player, so they are destroyed before it. The view is a child of the
        // window's content item and goes with the window.
        std::unique_ptr<SoftwareRenderer> renderer;
        std::unique_ptr<QQuickWindow> window;
        std::function<int()> shownIndex;
        if (openGL) {
            window = std::make_unique<QQuickWindow>();
            window->resize(64, 36);
            auto *view = new VideoView(window->contentItem());
            view->setSize(QSizeF(64, 36));
            view->setPlayer(&player);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            shownIndex = [&] { return frameIndex(window->grabWindow()); };
        } else {
            renderer = std::make_unique<SoftwareRenderer>(&player);
            shownIndex = [&] {
                // -1 matches no frame index, so the comparisons keep retrying until a first frame
                // exists.
                return renderer->lastFrame().isNull() ? -1 : frameIndex(renderer->lastFrame());
            };
        }
        player.seek(MediaTime::fromSeconds(1.0));
        QTRY_COMPARE_WITH_TIMEOUT(shownIndex(), indexAfterSeek(1.0), 8000);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.currentTime() > MediaTime::fromSeconds(1.3), 8000);
        player.pause();

        // Loaded again, the file is reported again.
        player.replaceCurrentItem(PlayerItem::create(Asset::open(path)));
        player.seek(MediaTime::fromSeconds(0.5));
        QTRY_COMPARE_WITH_TIMEOUT(shownIndex(), indexAfterSeek(0.5), 8000);

        // Both outcomes are accepted, software with its reason or hardware with some detail in
        // brackets. The path is escaped because its dots would match any character, and the
        // two-argument arg() fills both places in one pass, so a percent sign in the path is left
        // alone.
        const QRegularExpression decoding(
            QStringLiteral("^%1: decoding %2 in (software \\(no hardware decoder for it\\)|"
                           "hardware \\(.+\\))$")
                .arg(QRegularExpression::escape(path), codec));
        // Two loads, two lines. The wait is for at least two; the pause lets a surplus one arrive,
        // and the exact count is checked after it.
        QTRY_VERIFY(decodingLines().size() >= 2);
        QTest::qWait(200); // nothing more comes
        const auto lines = takeLines();
        QStringList texts;
        QStringList decodings;
        for (const auto &[type, text] : lines) {
            texts << text;
            // Nothing the default logging shows.
            QVERIFY2(type == QtDebugMsg, qPrintable(text));
            if (text.contains(QLatin1String(": decoding ")))
                decodings << text;
        }
        QVERIFY2(decodings.size() == 2, qPrintable(texts.join(u'\n')));
        for (const QString &text : decodings)
            QVERIFY2(decoding.match(text).hasMatch(), qPrintable(text));
    }

    // Off, players decode in software from their next frame on, and say so; the choice
    // outlives the run unless the settings are transient. Without video output nothing asks
    // for hardware.
    void settingIsFollowedAndRemembered()
    {
        {
            // The block ends the first settings object and its players before nextRun reads what
            // was stored.
            PlaybackSettings settings;
            settings.setAudioDriver(QStringLiteral("null"));
            QVERIFY(settings.hardwareDecodingEnabled());
            Player rendering(&settings, VideoOutput::Render);
            Player silent(&settings, VideoOutput::None);
            QCOMPARE(mpvString(rendering, "hwdec"), machineHwdec());
            QCOMPARE(mpvString(silent, "hwdec"), QStringLiteral("no"));

            QSignalSpy changed(&settings, &PlaybackSettings::hardwareDecodingEnabledChanged);
            settings.setHardwareDecodingEnabled(false);
            // Setting the same value again must not signal a change, hence one signal for two
            // calls.
            settings.setHardwareDecodingEnabled(false);
            QCOMPARE(changed.size(), 1);
            // A player that already exists may follow a moment later, so this is retried; one
            // created afterwards must have the value at once.
            QTRY_COMPARE(mpvString(rendering, "hwdec"), QStringLiteral("no"));
            Player later(&settings, VideoOutput::Render);
            QCOMPARE(mpvString(later, "hwdec"), QStringLiteral("no"));

            takeLines();
            SoftwareRenderer renderer(&later);
            later.replaceCurrentItem(PlayerItem::create(Asset::open(m_h264)));
            QTRY_VERIFY_WITH_TIMEOUT(renderer.frameCount() > 0, 8000);
            QTRY_VERIFY(decodingLines().size() >= 1);
            QTest::qWait(200);
            // Hardware was not asked for here, so the line lacks the remark about a missing
            // hardware decoder that the other case expects. Comparing the whole list also checks
            // that there is one line, at debug.
            QCOMPARE(decodingLines(), (QList<QPair<QtMsgType, QString>>{
                                          {QtDebugMsg, m_h264 + ": decoding h264 in software"}}));
        }
        PlaybackSettings nextRun;
        QVERIFY(!nextRun.hardwareDecodingEnabled());
        // The stored choice is turned on again, so that the last check would notice if the
        // transient object's change to off had been stored.
        nextRun.setHardwareDecodingEnabled(true);
        QVERIFY(PlaybackSettings().hardwareDecodingEnabled());

        PlaybackSettings transient(PlaybackSettings::AudioMemory::Transient);
        QVERIFY(transient.hardwareDecodingEnabled());
        transient.setHardwareDecodingEnabled(false);
        QVERIFY(PlaybackSettings().hardwareDecodingEnabled());
    }
};

// Windows are opened here, so the test needs a GUI application object, which initTestCase also
// uses.
QTEST_MAIN(TestHardwareDecoding)
#include "tst_hardwaredecoding.moc"
