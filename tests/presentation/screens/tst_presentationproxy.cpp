/*
 * Plays one 8 s clip, whose first segment has a proxy beside its footage, in a real presentation
 * window and stalls the GUI thread to make playback fall behind. The test waits for the
 * controller's prerolled player, starts it with Space, blocks the thread once playback has moved,
 * and then follows the controller from the switch to the clip's end. Session and controller are
 * found through the loaded QML window, so they are reached only while the engine is there.
 */
#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "PresentationWindowQml.h"
#include "QuickItems.h"
#include "QuietPlayback.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"
#include "media/Player.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSession.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QThread>

// The modules the presentation screens are drawn with.
Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_PresentationPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::presentation;

namespace {

} // namespace

// A presented clip whose footage drops frames as it begins (the window held up) goes on with
// its proxies, and "Proxy" shows in a corner of the video.
class TestPresentationProxy : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    // Declared after m_library, so it goes first on destruction: its window is given pointers to
    // clips that come from the library.
    std::unique_ptr<QQmlApplicationEngine> m_engine;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        // Comes before the application is prepared and the window loaded, as setPath() does not
        // affect QSettings objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
    }

    void cleanupTestCase() { m_engine.reset(); }

    void theIndicatorShowsWhenPlaybackSwitches()
    {
        QString footage;
        QVERIFY_TAKE(footage,
                     makeScreenFootage(m_footage.path(), QStringLiteral("footage.mp4"), 8));
        QString proxy;
        QVERIFY_TAKE(proxy, makeScreenFootage(m_footage.path(), QStringLiteral("proxy.mp4"), 8));
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        Clip *clip = m_library->addClip(QStringLiteral("Mask clearing"), QStringLiteral("Ana"),
                                        {footage}, 0, 8, 8);
        // Set before save() and before the window gets the clip, so the proxy is known from the
        // start of playback.
        clip->segments().first()->setProxyPath(proxy);
        QVERIFY(m_library->save().ok());

        m_engine = makeEngine();
        // Initial properties are applied while the root object is created, so they have to be set
        // before loadData().
        m_engine->setInitialProperties(
            {{QStringLiteral("clips"), QVariant::fromValue(QList<Clip *>{clip})},
             {QStringLiteral("libraryRoot"), m_library->rootUrl()},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(quietPlayback())}});
        m_engine->loadData(kPresentationWindowQml,
                           QUrl(QStringLiteral("qrc:/tests/ProxyWindow.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *session = findItem<PresentationSession>(window->contentItem());
        QVERIFY(session);
        PresentationController *controller = session->controller();
        QVERIFY(controller);

        QTRY_VERIFY_WITH_TIMEOUT(controller->prerolledPlayer(), 10000);
        // Waiting for the first frame keeps loading time apart from the stall provoked below.
        QTRY_VERIFY_WITH_TIMEOUT(controller->prerolledPlayer()->hasFrame(), 10000);
        QQuickItem *indicator = findNamed(window->contentItem(), "proxyIndicator");
        QVERIFY(indicator);
        QVERIFY(!indicator->isVisible());

        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(controller->stateKind(), PresentationStateKind::Playing);
        // Playback has to be under way before the stall; 0.3 s is still near the beginning of the
        // 8 s.
        QTRY_VERIFY_WITH_TIMEOUT(controller->player()->currentTime() > MediaTime::fromSeconds(0.3),
                                 10000);
        // Sleeps rather than calling QTest::qWait(), which would go on handling events: for 800 ms
        // the GUI thread does nothing, and that holds the window up.
        QThread::msleep(800);
        QTRY_VERIFY_WITH_TIMEOUT(controller->isShowingProxy(), 10000);
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(shownTexts(indicator).contains(QStringLiteral("Proxy")));
        // The indicator must not take the keyboard focus, as the presentation is driven with keys.
        QVERIFY(!indicator->hasActiveFocus());
        QVERIFY(controller->isPlaying());
        saveScreenshot(window, QStringLiteral("presentation-proxy.png"));
        // The proxies play to the clip's end as its footage would.
        QTRY_COMPARE_WITH_TIMEOUT(controller->stateKind(), PresentationStateKind::Ended, 15000);
        // Checked without waiting: the indicator has to be hidden by the time Ended is seen.
        QVERIFY(!indicator->isVisible());
    }
};

QTEST_MAIN(TestPresentationProxy)
#include "tst_presentationproxy.moc"
