/*
 * Plays two clips cut from the same water footage in a presentation window loaded from QML, and
 * judges the colours in grabs of that window. Both clips receive the same analysed correction, and
 * the second is then set to Off, so the mode decides how they differ. The window gets its playback
 * items from a PresentationItemBuild that calls build(), and the test steps the controller from
 * prerolled player to playing one, clip by clip. greySpread() turns a grab into one number, small
 * when the pattern looks grey and large when a colour cast remains.
 */
#include "OneSessionLibrary.h"
#include "PresentationWindowQml.h"
#include "QuickItems.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "WaterFootage.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/ColourSampling.h"
#include "media/Player.h"
#include "model/Delay.h"
#include "playback/ClipCompositionBuilder.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationItemBuild.h"
#include "presentation/PresentationSession.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

// These macros reference the statically linked QML plugins, so the linker keeps them and the
// window's QML can import their types.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::playback;
using namespace tarnwick::presentation;

namespace {

// The parameters are taken by value because a coroutine may outlive its caller's arguments: the
// shared pointer keeps the builder alive across the wait, while the QPointer only watches the
// clip. An empty item is the result both when the clip is gone and when the build fails.
QCoro::Task<ClipPlaybackItemPtr> build(std::shared_ptr<ClipCompositionBuilder> builder,
                                       QPointer<Clip> clip)
{
    if (!clip)
        co_return ClipPlaybackItemPtr();
    auto built = co_await builder->buildItem(clip, clip->markers());
    if (!built)
        co_return ClipPlaybackItemPtr();
    co_return std::make_shared<const ClipPlaybackItem>(std::move(*built));
}

// The spread of the channels of a patch as the 16:9 window shows the 16:9 pattern, sampled
// near its middle line, clear of what is drawn over the top and bottom.
double greySpread(const QImage &image)
{
    // One factor serves both axes because window and pattern have the same shape; with another
    // window shape the sample points would drift off the patch.
    const double scale = double(image.width()) / kPatternSize.width();
    double sum[3] = {0, 0, 0};
    int n = 0;
    // Takes 16 rows of 30 points in pattern coordinates, 480 samples in all, whatever the size of
    // the grab.
    for (int y = 98; y < 130; y += 2)
        for (int x = 20; x < 140; x += 4, ++n) {
            const QRgb px = image.pixel(int(x * scale), int(y * scale));
            sum[0] += qRed(px);
            sum[1] += qGreen(px);
            sum[2] += qBlue(px);
        }
    // Each channel is averaged before the channels are compared, so noise in single pixels largely
    // cancels out. The result runs from 0 to 1: means of 120, 110 and 105 give 15 / 255, about
    // 0.059, just under the limit of 0.06 used below.
    return (std::max({sum[0], sum[1], sum[2]}) - std::min({sum[0], sum[1], sum[2]})) / n / 255.0;
}

} // namespace

// The debrief shows each clip with its own correction: the clip loaded behind its title card
// already carries it, the clip set to Off plays as recorded.
class TestPresentationColour : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    ManualClock m_clock;
    std::unique_ptr<PresentationItemBuild> m_build;
    // Declared last and so destroyed first: its QML was handed pointers to the clock, the item
    // build and the library's clips.
    std::unique_ptr<QQmlApplicationEngine> m_engine;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        // Has to come before settings are opened, since a new path does not affect QSettings
        // objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
    }

    void eachClipPlaysWithItsCorrection()
    {
        QString water;
        QVERIFY_TAKE(water,
                     makeWaterFootage(m_footage.path(), QStringLiteral("water.mp4"), true, 4));
        const Result<colour::Parameters> found =
            media::analyseFootageColour({water}, MediaTime::zero(), MediaTime::invalid());
        // The result is dereferenced further down, which is valid only after this check.
        QVERIFY2(found.ok(), qPrintable(found.error()));

        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        Clip *corrected =
            m_library->addClip(QStringLiteral("Reef"), QStringLiteral("Ana"), {water}, 0, 4, 4);
        Clip *asRecorded =
            m_library->addClip(QStringLiteral("Wreck"), QStringLiteral("Ben"), {water}, 0, 4, 4);
        // The clip that will be Off gets the analysis too, so the test shows that the mode wins
        // over a correction that is there.
        for (Clip *clip : {corrected, asRecorded})
            clip->setAnalysedColour(*found);
        asRecorded->setMode(colour::Mode::Off);
        const QList<Clip *> clips{corrected, asRecorded};

        auto builder = std::make_shared<ClipCompositionBuilder>(m_library->rootUrl());
        // The lambda holds its own reference to the builder, which therefore lives as long as the
        // item build.
        m_build = std::make_unique<PresentationItemBuild>(
            [builder](Clip *clip) { return build(builder, clip); });
        m_engine = makeEngine();
        // Initial properties reach only root objects created afterwards, so they are set before
        // loadData().
        m_engine->setInitialProperties(
            {{QStringLiteral("clips"), QVariant::fromValue(clips)},
             {QStringLiteral("libraryRoot"), m_library->rootUrl()},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(test::quietPlayback())},
             {QStringLiteral("itemBuild"), QVariant::fromValue(m_build.get())},
             {QStringLiteral("clock"), QVariant::fromValue(&m_clock)}});
        m_engine->loadData(kPresentationWindowQml);
        // loadData() returns nothing; an empty list of root objects is how a failed load shows.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        auto *session = findItem<PresentationSession>(window->contentItem());
        QVERIFY(session);
        PresentationController *controller = session->controller();
        QVERIFY(controller);

        // Loaded behind the first card, it carries its clip's correction before it plays.
        QTRY_VERIFY_WITH_TIMEOUT(controller->prerolledPlayer(), 10000);
        // Kept to check after the advance that this same player goes on stage, rather than a new
        // one.
        media::Player *first = controller->prerolledPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(first->hasFrame(), 10000);
        QCOMPARE(first->colourCorrection(), corrected->colourCorrection());
        // Equality alone would also hold for two inactive corrections.
        QVERIFY(first->colourCorrection().isActive());
        controller->requestAdvance();
        QTRY_COMPARE(controller->player(), first);
        // Retried because the window may show the corrected frame a little after the player has
        // changed hands.
        QTRY_VERIFY2(greySpread(window->grabWindow()) < 0.06,
                     qPrintable(QString::number(greySpread(window->grabWindow()))));
        saveScreenshot(window, QStringLiteral("colour-debrief-corrected.png"));

        // The next clip is set to Off: it plays as recorded.
        controller->requestNextClip();
        QTRY_COMPARE(controller->currentClip(), asRecorded);
        // The player may be the first one handed on; it follows the clip it now shows.
        QTRY_VERIFY_WITH_TIMEOUT(controller->prerolledPlayer() &&
                                     controller->prerolledPlayer()->hasFrame() &&
                                     !controller->prerolledPlayer()->colourCorrection().isActive(),
                                 10000);
        // Fetched only after the wait above, which has established that this player has a frame
        // and no active correction.
        media::Player *second = controller->prerolledPlayer();
        controller->requestAdvance();
        QTRY_COMPARE(controller->player(), second);
        // The limits of 0.06 and 0.3 lie well apart, so a half-corrected picture fails on either
        // side.
        QTRY_VERIFY(greySpread(window->grabWindow()) > 0.3);
        saveScreenshot(window, QStringLiteral("colour-debrief-as-recorded.png"));
        // Closes the window while the clips, item build and clock it uses still exist.
        m_engine.reset();
    }
};

QTEST_MAIN(TestPresentationColour)
#include "tst_presentationcolour.moc"
