/*
 * Puts the update checker's alert and progress windows on screen and compares what they draw with
 * the checker's own state. The certificates, keys, served package and QML engine are made once and
 * shared. Each test then calls show() for a fresh checker with hidden windows, starts it with
 * checkForUpdates() or hands it an offer through presentUpdateAlert(), and goes on through
 * expectAlert(), click() or key presses. The download cache and the settings file are shared
 * between tests too, so a test that depends on their contents has to clear them itself.
 */
#include "QuickItems.h"
#include "ResultChecks.h"
#include "UpdateFixtures.h"

#include "appsetup/QmlEngineSetup.h"
#include "update/UpdateChecker.h"
#include "update/qml/UpdateAlerts.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::update;

namespace {

// The package address in this feed is never fetched here: tests that get an offer from the feed
// answer "Later", and tests that download pass their own UpdateInfo with an address on m_server.
QByteArray feed(const QString &version)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("version"), version},
                           {QStringLiteral("build"), QStringLiteral("17")},
                           {QStringLiteral("releaseDate"), QStringLiteral("1 April 2025")},
                           {QStringLiteral("url"), QStringLiteral("https://127.0.0.1:1/x.tar.gz")},
                           {QStringLiteral("minimumSystemVersion"), QStringLiteral("12")},
                           {QStringLiteral("releaseNotes"),
                            QStringLiteral("Smoother debriefs and faster imports.")}})
        .toJson();
}

} // namespace

// Receives what the alerts ask the desktop to open, in place of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in order of arrival. The catcher lives as long as the test object, so a test
    // clears the list before it counts on the contents.
    QList<QUrl> urls;
public Q_SLOTS:
    // Registered by its name as a string in initTestCase(), so it has to stay a slot called "open"
    // that takes one QUrl; the compiler would not notice a rename.
    void open(const QUrl &url) { urls << url; }
};

// Every alert of the update checker and its progress panel as drawn under Xvfb, with their
// exact texts, answered with real clicks and keys.
class TestUpdateAlerts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Handed to m_server by pointer. Members are destroyed in reverse order, so standing before
    // the server keeps the certificates alive longer than it, and m_dir, which holds the files,
    // goes last.
    TestCertificates m_certificates;
    FeedServer m_server;
    // Its public half goes into the environment of each checker that show() builds, so a signature
    // made with it is the one that matches.
    SigningKey m_key;
    // A second key whose public half no checker is given. It makes a well-formed signature that
    // still must not match.
    SigningKey m_stranger;
    // Path of the package below the served folder. The tests sign this same file, so signature and
    // download cover the same bytes.
    QString m_package;
    // Shared by all tests, and made in initTestCase() after prepareApplication().
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UrlCatcher m_catcher;
    // Raised before use, so the first install tree is app-1/Tarnwick, the next app-2/Tarnwick, and
    // no test works on another's tree.
    int m_run = 0;

    // One checker with its windows. The alerts object was given a raw pointer to the checker, and
    // being declared after it is destroyed before it. The two window pointers are borrowed from
    // properties of the alerts object, own nothing and stay null when that object could not be
    // made.
    struct Shown {
        std::unique_ptr<UpdateChecker> checker;
        std::unique_ptr<QObject> alerts;
        QQuickWindow *alert = nullptr;
        QQuickWindow *panel = nullptr;
    };

    std::unique_ptr<Shown> show(const QString &feedPath, const QString &running)
    {
        auto shown = std::make_unique<Shown>();
        const QString app = m_dir.filePath(QStringLiteral("app-%1/Tarnwick").arg(++m_run));
        writeStandInTree(app, running);
        update::UpdateEnvironment environment;
        environment.feedUrl = m_server.url(feedPath);
        environment.runningVersion = running;
        environment.executablePath = app + QStringLiteral("/bin/tarnwick");
        environment.downloadFolder = m_dir.filePath(QStringLiteral("cache"));
        environment.settingsPath = m_dir.filePath(QStringLiteral("settings.ini"));
        environment.publicKey = m_key.publicKey;
        // Does nothing, so that no program would be started even if an installation got that far.
        environment.relaunch = [](const QString &) {};
        // The environment is moved into the checker, so every field has to be set before this
        // line.
        shown->checker = std::make_unique<UpdateChecker>(std::move(environment));
        shown->alerts = showUpdateAlerts(*m_engine, shown->checker.get());
        if (shown->alerts) {
            shown->alert = shown->alerts->property("alertWindow").value<QQuickWindow *>();
            shown->panel = shown->alerts->property("progressWindow").value<QQuickWindow *>();
        }
        return shown;
    }

    // Waits for the alert with that title and checks what it draws.
    void expectAlert(Shown &shown, const QString &title, const QString &message,
                     const QStringList &buttons)
    {
        // The long limit is there because the alert may follow a request to the server or a whole
        // download.
        QTRY_VERIFY_WITH_TIMEOUT(shown.alert->isVisible(), 60000);
        QVERIFY(QTest::qWaitForWindowExposed(shown.alert));
        QCOMPARE(shown.alert->title(), title);
        QCOMPARE(shown.alert->modality(), Qt::ApplicationModal);
        QQuickItem *content = shown.alert->contentItem();
        // The drawn title is waited for, but the message below is compared once, so both must
        // change together when one alert replaces another in the same window.
        QTRY_COMPARE(findNamed(content, QStringLiteral("alertTitle"))->property("text").toString(),
                     title);
        QCOMPARE(findNamed(content, QStringLiteral("alertMessage"))->property("text").toString(),
                 message);
        // The labels' properties alone would not show that the texts are on display, so both must
        // also turn up among the texts collected from the window. On failure the collected texts
        // are printed, joined by "|".
        const QStringList texts = shownTexts(content);
        QVERIFY2(texts.contains(title) && texts.contains(message), qPrintable(texts.join('|')));
        for (const QString &button : buttons) {
            QQuickItem *item = findButton(content, button);
            QVERIFY2(item && item->isVisible() && item->width() > 0, qPrintable(button));
            // The button's rectangle in scene coordinates must lie wholly inside the window. A
            // button pushed partly over the edge still counts as visible with a width above 0, and
            // is caught here.
            const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY(QRectF(0, 0, shown.alert->width(), shown.alert->height()).contains(area));
        }
        // Compares the order too, which matters because the checker is answered by a button's
        // position in this list.
        QCOMPARE(shown.checker->alertButtons(), buttons);
        // Nothing cut: the message fits its label.
        QQuickItem *text = findNamed(content, QStringLiteral("alertMessage"));
        // Half a pixel is allowed for fractional text heights: 40.4 of text in a label 40 high
        // passes, 41 does not.
        QVERIFY(text->property("contentHeight").toReal() <= text->height() + 0.5);
        // Spaces in the title become hyphens, so "Update Failed" is saved as
        // update-alert-Update-Failed.png.
        saveScreenshot(shown.alert,
                       QStringLiteral("update-alert-%1.png").arg(QString(title).replace(' ', '-')));
    }

    // Finds the button by its label and sends the click to the window at the button's centre, so
    // the event takes the window's normal delivery path instead of calling the button's handler.
    void click(QQuickWindow *window, const QString &button)
    {
        QQuickItem *item = findButton(window->contentItem(), button);
        QVERIFY(item);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreInWindow(item));
    }

private Q_SLOTS:
    // The order counts: the temporary folder must be valid before anything is written into it, the
    // certificate must be trusted before a checker connects, and the package must exist before a
    // test signs it.
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        QVERIFY(m_dir.isValid());
        QVERIFY_TAKE(m_certificates, TestCertificates::make(m_dir.filePath(QStringLiteral("tls"))));
        m_certificates.trustInThisProcess();
        QVERIFY_TAKE(m_key, SigningKey::make(m_dir.path(), QStringLiteral("release")));
        QVERIFY_TAKE(m_stranger, SigningKey::make(m_dir.path(), QStringLiteral("stranger")));
        const QString www = m_dir.filePath(QStringLiteral("www"));
        QVERIFY(writeFile(www + QStringLiteral("/feed-1.1.json"), feed(QStringLiteral("1.1"))));
        // Ends right after the first key, so reading it fails as JSON and not for a missing field.
        QVERIFY(writeFile(www + QStringLiteral("/broken.json"), "{\"version\": "));
        m_package = www + QStringLiteral("/Tarnwick-1.1-Linux.tar.gz");
        QVERIFY(writePackage(m_package, standInEntries(QStringLiteral("Tarnwick-1.1-Linux"),
                                                       QStringLiteral("1.1"))));
        QVERIFY(m_server.start(www, &m_certificates));
        m_engine = makeEngine();
        // Takes over https addresses for the whole process, so the release page lands in m_catcher
        // and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Version 1.1 is offered to a running 1.0. The message is the release notes, an empty line,
    // and the date after "Released: ". Answering "Later" must leave the checker idle and the panel
    // hidden.
    void offerThenLater()
    {
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        QVERIFY(shown->alert && shown->panel);
        QVERIFY(!shown->alert->isVisible() && !shown->panel->isVisible());
        shown->checker->checkForUpdates();
        expectAlert(
            *shown, QStringLiteral("Version 1.1 is Available"),
            QStringLiteral("Smoother debriefs and faster imports.\n\nReleased: 1 April 2025"),
            {QStringLiteral("Download & Install"), QStringLiteral("Later")});
        click(shown->alert, QStringLiteral("Later"));
        QTRY_VERIFY(!shown->alert->isVisible());
        QVERIFY(!shown->checker->isUpdating());
        QVERIFY(!shown->panel->isVisible());
    }

    // Feed and running version are both 1.1. Since the user asked for the check, the result is
    // reported even though there is nothing to offer.
    void upToDate()
    {
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.1"));
        shown->checker->checkForUpdates();
        expectAlert(*shown, QStringLiteral("You're Up to Date"),
                    QStringLiteral("Tarnwick 1.1 is the latest version."), {QStringLiteral("OK")});
        click(shown->alert, QStringLiteral("OK"));
        QTRY_VERIFY(!shown->alert->isVisible());
    }

    void checkFailed()
    {
        auto shown = show(QStringLiteral("files/broken.json"), QStringLiteral("1.0"));
        shown->checker->checkForUpdates();
        // This wait cannot be left to expectAlert(): the expected message is read from the checker
        // while the arguments are evaluated, before that method starts waiting.
        QTRY_VERIFY_WITH_TIMEOUT(shown->checker->isAlertShown(), 60000);
        expectAlert(*shown, QStringLiteral("Update Check Failed"), shown->checker->alertMessage(),
                    {QStringLiteral("OK")});
        QVERIFY(shown->checker->alertMessage().startsWith(
            QStringLiteral("The update information could not be read: it is not valid JSON")));
        // Escape answers the last button.
        QVERIFY(QTest::qWaitForWindowActive(shown->alert));
        QTest::keyClick(shown->alert, Qt::Key_Escape);
        QTRY_VERIFY(!shown->alert->isVisible());
    }

    // Return takes the default, "Download & Install": the panel floats over the screen with
    // its message and a bar that fills as the size is known; the package's signature is not
    // the release key's, so "Update Failed" follows.
    void downloadPanelThenFailure()
    {
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        // Filled in by hand because the offer needs an address on m_server and a signature,
        // neither of which the served feed carries.
        update::UpdateInfo info;
        info.version = QStringLiteral("1.1");
        info.releaseNotes = QStringLiteral("Notes.");
        info.releaseDate = QStringLiteral("today");
        // The panel has to stay up through the checks below, hence the slow/ address in place of
        // files/.
        info.url = m_server.url(QStringLiteral("slow/Tarnwick-1.1-Linux.tar.gz")).toString();
        // Signs the very bytes that are served, but with the other key, so the download itself can
        // complete and the signature is what fails.
        const Result<QString> signature = m_stranger.sign(m_package);
        QVERIFY_OK(signature);
        info.signature = *signature;
        shown->checker->presentUpdateAlert(info);
        expectAlert(*shown, QStringLiteral("Version 1.1 is Available"),
                    QStringLiteral("Notes.\n\nReleased: today"),
                    {QStringLiteral("Download & Install"), QStringLiteral("Later")});
        QVERIFY(QTest::qWaitForWindowActive(shown->alert));
        QTest::keyClick(shown->alert, Qt::Key_Return);
        QTRY_VERIFY(!shown->alert->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(shown->panel->isVisible(), 60000);
        QVERIFY(QTest::qWaitForWindowExposed(shown->panel));
        QCOMPARE(shown->panel->title(), QStringLiteral("Tarnwick Update"));
        QCOMPARE(shown->panel->size(), QSize(320, 124));
        // The panel may appear while the user is typing elsewhere, so it must not take the
        // keyboard focus. It has no close button either; its own "Cancel" is what stops a
        // download.
        QVERIFY(shown->panel->flags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(!(shown->panel->flags() & Qt::WindowCloseButtonHint));
        const QRect screen = shown->panel->screen()->geometry();
        // One pixel of slack for whole-number rounding: on a screen 1281 wide the centre is 640,
        // while a panel 320 wide placed at 480 ends at 799 and has its centre at 639.
        QVERIFY(qAbs(shown->panel->geometry().center().x() - screen.center().x()) <= 1);
        QQuickItem *content = shown->panel->contentItem();
        QCOMPARE(findNamed(content, QStringLiteral("progressMessage"))->property("text").toString(),
                 QStringLiteral("Downloading version 1.1…"));
        QQuickItem *bar = findNamed(content, QStringLiteral("progressBar"));
        QVERIFY(bar);
        const double size = double(QFileInfo(m_package).size());
        // The bar stays indeterminate until the size is known, so both conditions are awaited
        // together before its range is read.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->property("indeterminate").toBool() &&
                                     bar->property("value").toDouble() > 0,
                                 60000);
        // The bar counts in bytes: its upper end is the package's file size, not 1 or 100.
        QCOMPARE(bar->property("to").toDouble(), size);
        saveScreenshot(shown->panel, QStringLiteral("update-progress.png"));

        QTRY_VERIFY_WITH_TIMEOUT(shown->alert->isVisible(), 60000);
        // Not waited for: by the time the failure alert is visible the panel must already be gone.
        QVERIFY(!shown->panel->isVisible());
        expectAlert(*shown, QStringLiteral("Update Failed"), shown->checker->alertMessage(),
                    {QStringLiteral("OK")});
        QVERIFY(shown->checker->alertMessage().contains(QStringLiteral("valid signature")));
        click(shown->alert, QStringLiteral("OK"));
        QTRY_VERIFY(!shown->alert->isVisible());
    }

    // Cancel on the panel, clicked while a server trickles the package: the download stops,
    // its partial file goes, the panel hides and no alert follows.
    void cancelStopsTheDownload()
    {
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        // Empty, so that what shows in it is this download's.
        const QString downloads = m_dir.filePath(QStringLiteral("cache"));
        // downloadPanelThenFailure() uses the same folder. Removing it also succeeds when it does
        // not exist, so this test can run alone.
        QVERIFY(QDir(downloads).removeRecursively());
        update::UpdateInfo info;
        info.version = QStringLiteral("1.1");
        info.releaseNotes = QStringLiteral("Notes.");
        info.releaseDate = QStringLiteral("today");
        info.url = m_server.url(QStringLiteral("trickle/Tarnwick-1.1-Linux.tar.gz")).toString();
        // Signed with the matching key, so that the cancellation is the one reason for this update
        // to end.
        const Result<QString> signature = m_key.sign(m_package);
        QVERIFY_OK(signature);
        info.signature = *signature;
        // Both spies are set up before the offer, so no signal of this update can be missed.
        QSignalSpy cancelled(shown->checker.get(), &UpdateChecker::downloadCancelled);
        QSignalSpy failed(shown->checker.get(), &UpdateChecker::updateFailed);
        shown->checker->presentUpdateAlert(info);
        expectAlert(*shown, QStringLiteral("Version 1.1 is Available"),
                    QStringLiteral("Notes.\n\nReleased: today"),
                    {QStringLiteral("Download & Install"), QStringLiteral("Later")});
        click(shown->alert, QStringLiteral("Download & Install"));

        QTRY_VERIFY_WITH_TIMEOUT(shown->panel->isVisible(), 60000);
        QVERIFY(QTest::qWaitForWindowExposed(shown->panel));
        // The first byte is in the partial file.
        const auto partial = [&] {
            // Lists hidden and system entries too, so a partial file counts even if its name
            // starts with a dot. The folder is read afresh on each call.
            return QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        // Waits for a file as well as for received bytes. Without it, the empty folder checked
        // after the cancellation would prove nothing, as there might never have been a file.
        QTRY_VERIFY_WITH_TIMEOUT(shown->checker->bytesReceived() > 0 && !partial().isEmpty(),
                                 60000);
        QQuickItem *cancel = findButton(shown->panel->contentItem(), QStringLiteral("Cancel"));
        QVERIFY(cancel && cancel->isVisible() && cancel->width() > 0);
        const QRectF area = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
        QVERIFY(QRectF(0, 0, shown->panel->width(), shown->panel->height()).contains(area));
        saveScreenshot(shown->panel, QStringLiteral("update-progress-cancel.png"));
        click(shown->panel, QStringLiteral("Cancel"));

        // The signal may already have come during the click. Waiting then would be for a second
        // one and would time out, so the count is looked at first.
        QVERIFY(cancelled.count() == 1 || cancelled.wait(60000));
        QTRY_VERIFY(!shown->panel->isVisible());
        QVERIFY(!shown->checker->isUpdating());
        QCOMPARE(partial(), QStringList());
        // A cancellation is not a failure: no failure signal and no alert may come of it.
        QCOMPARE(failed.count(), 0);
        QVERIFY(!shown->checker->isAlertShown());
        QVERIFY(!shown->alert->isVisible());
    }

    // An offer whose package address is empty or relative: "Download & Install" ends in
    // "Update Failed" with the reason drawn.
    void badPackageAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        // Each row gives the whole message, since expectAlert() compares it exactly.
        QTest::newRow("empty") << ""
                               << "The update information names no package to download.";
        QTest::newRow("relative")
            << "Tarnwick-1.1-Linux.tar.gz"
            << "The update information names the package “Tarnwick-1.1-Linux.tar.gz”, which is "
               "not a full https address, so Tarnwick cannot download it.";
    }
    void badPackageAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        update::UpdateInfo info;
        info.version = QStringLiteral("1.1");
        info.releaseNotes = QStringLiteral("Notes.");
        info.releaseDate = QStringLiteral("today");
        info.url = url;
        // A matching signature leaves the address as the one thing wrong with this offer.
        QVERIFY_TAKE(info.signature, m_key.sign(m_package));
        shown->checker->presentUpdateAlert(info);
        expectAlert(*shown, QStringLiteral("Version 1.1 is Available"),
                    QStringLiteral("Notes.\n\nReleased: today"),
                    {QStringLiteral("Download & Install"), QStringLiteral("Later")});
        click(shown->alert, QStringLiteral("Download & Install"));
        expectAlert(*shown, QStringLiteral("Update Failed"), message, {QStringLiteral("OK")});
        QVERIFY(!shown->checker->isUpdating());
        click(shown->alert, QStringLiteral("OK"));
        QTRY_VERIFY(!shown->alert->isVisible());
    }

    // The default has the keyboard focus as soon as an offer shows: Return, Enter and Space
    // take it. Tab moves the focus to "Later", which the same keys then take. Each of two
    // offers starts on the default: after "Later" the second, waiting behind the first, shows
    // at once with the same buttons; after an install, it follows the "Update Failed" alert.
    void keyboardAnswers_data()
    {
        // The keys are pressed in this order on each of the two offers; "installs" tells whether
        // they end on "Download & Install" or on "Later".
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("installs");
        QTest::newRow("Return") << QList<int>{Qt::Key_Return} << true;
        // Qt::Key_Enter is the keypad's key and Qt::Key_Return the main one. They have different
        // codes, so each needs its own row.
        QTest::newRow("Enter") << QList<int>{Qt::Key_Enter} << true;
        QTest::newRow("Space") << QList<int>{Qt::Key_Space} << true;
        QTest::newRow("Tab, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << false;
        QTest::newRow("Tab, Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Enter} << false;
        QTest::newRow("Tab, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << false;
        // Backtab undoes the Tab, so Return lands on the default again.
        QTest::newRow("Tab, Backtab, Return")
            << QList<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return} << true;
    }

    void keyboardAnswers()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, installs);
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        QQuickItem *content = shown->alert->contentItem();
        update::UpdateInfo info;
        info.version = QStringLiteral("1.1");
        info.releaseNotes = QStringLiteral("Notes.");
        info.releaseDate = QStringLiteral("today");
        // Nothing to download: an install that starts ends in "Update Failed".
        info.url = m_server.url(QStringLiteral("files/missing.tar.gz")).toString();
        // Counts both changes of an install, to updating and back: 2 after the first offer and 4
        // after the second. It stays at 0 when the answer is "Later".
        QSignalSpy updating(shown->checker.get(), &UpdateChecker::isUpdatingChanged);
        shown->checker->presentUpdateAlert(info);
        if (!installs)
            shown->checker->presentUpdateAlert(info);
        for (int offer = 1; offer <= 2; ++offer) {
            // For an install the second offer is presented in the second round, after "Update
            // Failed" has been answered, instead of being queued before the loop.
            if (installs && offer == 2)
                shown->checker->presentUpdateAlert(info);
            QTRY_VERIFY(shown->alert->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(shown->alert));
            QCOMPARE(shown->checker->alertTitle(), QStringLiteral("Version 1.1 is Available"));
            // Looked up again in each round, because the buttons change with the alert in between.
            QQuickItem *install = findButton(content, QStringLiteral("Download & Install"));
            QVERIFY(install);
            QVERIFY2(install->hasActiveFocus(), qPrintable(QString::number(offer)));
            QVERIFY(install->property("highlighted").toBool());
            for (int key : keys)
                QTest::keyClick(shown->alert, Qt::Key(key));
            if (!installs) {
                // Read without waiting, as the answer takes effect during the key press: after the
                // first "Later" the queued offer is up, after the second nothing is.
                QCOMPARE(shown->checker->isAlertShown(), offer == 1);
                QCOMPARE(updating.count(), 0);
                continue;
            }
            QTRY_COMPARE_WITH_TIMEOUT(shown->checker->alertTitle(), QStringLiteral("Update Failed"),
                                      60000);
            QCOMPARE(updating.count(), 2 * offer);
            // The next alert, with other buttons, starts on its own default.
            QTRY_VERIFY(shown->alert->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(shown->alert));
            QQuickItem *ok = findButton(content, QStringLiteral("OK"));
            QVERIFY(ok && ok->hasActiveFocus());
            QTest::keyClick(shown->alert, Qt::Key_Return);
            QVERIFY(!shown->checker->isAlertShown());
        }
        QTRY_VERIFY(!shown->alert->isVisible());
    }

    // The release page asked for by the checker reaches the desktop's URL opener.
    void releasePageOpens()
    {
        // The test emits the checker's signal itself, so what is tested is the connection from the
        // alerts to the desktop, not when the checker asks for a page.
        auto shown = show(QStringLiteral("files/feed-1.1.json"), QStringLiteral("1.0"));
        m_catcher.urls.clear();
        Q_EMIT shown->checker->openUrlRequested(QUrl(QStringLiteral("https://127.0.0.1/r/1.1")));
        // Compared straight after the signal, so the address has to be passed on while the signal
        // is being delivered.
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/r/1.1"))});
    }
};

// Needs the variant with a GUI application, since the tests open windows and initTestCase() uses
// qGuiApp.
QTEST_MAIN(TestUpdateAlerts)
#include "tst_updatealerts.moc"
