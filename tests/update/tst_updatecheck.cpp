/*
 * Runs update checks over loopback connections and reads the outcome from the checker's properties
 * and signals, without any window. Three servers offer the same folder: one with a trusted
 * certificate, one with an untrusted certificate and one over plain HTTP. The tables name a feed
 * in a short notation that feedUrl() turns into an address, and makeChecker() builds a new checker
 * for it. All checkers share one settings file, which holds the date of the last check; init()
 * clears that date before each row so that no result depends on an earlier one.
 */
#include "ResultChecks.h"
#include "UpdateFixtures.h"

#include "update/CheckSchedule.h"
#include "update/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::update;

namespace {

// Starts from a complete feed and damages it on request: keys in "without" are taken out, then the
// key in "nonString" gets the value true. With {"build"} the feed lacks its build; with {} and
// "releaseNotes" the notes are there but are not text.
QByteArray feed(const QString &version, const QStringList &without = {},
                const QString &nonString = {})
{
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("build"), QStringLiteral("17")},
                       {QStringLiteral("releaseDate"), QStringLiteral("1 April 2025")},
                       {QStringLiteral("url"), QStringLiteral("https://127.0.0.1:1/p.tar.gz")},
                       {QStringLiteral("minimumSystemVersion"), QStringLiteral("Debian 12")},
                       {QStringLiteral("releaseNotes"), QStringLiteral("Smoother debriefs.")}};
    for (const QString &key : without)
        object.remove(key);
    // Insert replaces the existing value. It runs after the removals, so a key named in both
    // arguments would end up present, with the value true.
    if (!nonString.isEmpty())
        object.insert(nonString, QJsonValue(true));
    return QJsonDocument(object).toJson();
}

} // namespace

// The check as the user meets it, against a real HTTPS server on loopback: what each feed,
// server and version gives in an interactive check, what a silent one shows (only offers),
// and the 24-hour rule over the real settings file.
class TestUpdateCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TestCertificates m_certificates;
    // Made like the other certificates but never trusted in this process, so connections to
    // m_strangerServer fail in the TLS handshake.
    TestCertificates m_untrusted;
    FeedServer m_server;
    FeedServer m_strangerServer;
    // Started without certificates, which makes it the plain HTTP server.
    FeedServer m_plainServer;
    // Numbers the install trees, so that each checker gets its own.
    int m_run = 0;

    // The one settings file that the checkers write and the two date helpers below read and
    // change.
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // The optional "adjust" runs after the defaults are set and before the environment is moved
    // into the checker, so it can override any of them; slowServer() sets its time limits this
    // way.
    std::unique_ptr<UpdateChecker>
    makeChecker(const QUrl &feedUrl, const QString &running,
                const std::function<void(update::UpdateEnvironment &)> &adjust = {})
    {
        const QString app = m_dir.filePath(QStringLiteral("app-%1/Tarnwick").arg(++m_run));
        writeStandInTree(app, running.isEmpty() ? QStringLiteral("0") : running);
        update::UpdateEnvironment environment;
        environment.feedUrl = feedUrl;
        environment.runningVersion = running;
        environment.executablePath = app + QStringLiteral("/bin/tarnwick");
        environment.downloadFolder = m_dir.filePath(QStringLiteral("cache/updates"));
        environment.settingsPath = settingsPath();
        // Fails the test if an installation ever gets as far as starting the program again.
        environment.relaunch = [](const QString &) { QFAIL("no installation in these tests"); };
        if (adjust)
            adjust(environment);
        return std::make_unique<UpdateChecker>(std::move(environment));
    }

    // Opens the file anew on each call and gives an invalid QVariant when no date is stored.
    QVariant storedCheckDate() const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        return settings.value(QLatin1String(update::kLastCheckKey));
    }

    // An invalid date removes the key, which is the state before the first check ever. The
    // settings object is gone when this returns, so its change is written before a checker looks.
    void storeCheckDate(const QVariant &date) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        if (date.isValid())
            settings.setValue(QLatin1String(update::kLastCheckKey), date);
        else
            settings.remove(QLatin1String(update::kLastCheckKey));
    }

    // Picks the server by prefix and cuts the prefix off: "stranger:files/feed-1.10.json" becomes
    // files/feed-1.10.json on m_strangerServer. After "url:" the rest is taken as a whole address,
    // so "url:" alone gives an empty one. Without a prefix the path belongs to m_server.
    QUrl feedUrl(const QString &spec) const
    {
        if (spec.startsWith(QLatin1String("plain:")))
            return m_plainServer.url(spec.mid(6));
        if (spec.startsWith(QLatin1String("stranger:")))
            return m_strangerServer.url(spec.mid(9));
        if (spec.startsWith(QLatin1String("url:")))
            return QUrl(spec.mid(4));
        return m_server.url(spec);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY_TAKE(m_certificates, TestCertificates::make(m_dir.filePath(QStringLiteral("tls"))));
        QVERIFY_TAKE(m_untrusted,
                     TestCertificates::make(m_dir.filePath(QStringLiteral("tls-stranger")), false));
        // Done for this one set of certificates, and before any checker connects.
        m_certificates.trustInThisProcess();
        const QString root = m_dir.filePath(QStringLiteral("www"));
        QVERIFY(writeFile(root + QStringLiteral("/feed-1.10.json"), feed(QStringLiteral("1.10"))));
        QVERIFY(writeFile(root + QStringLiteral("/feed-1.9.json"), feed(QStringLiteral("1.9"))));
        QVERIFY(writeFile(root + QStringLiteral("/no-build.json"),
                          feed(QStringLiteral("1.10"), {QStringLiteral("build")})));
        QVERIFY(writeFile(root + QStringLiteral("/no-minimum.json"),
                          feed(QStringLiteral("1.10"), {QStringLiteral("minimumSystemVersion")})));
        QVERIFY(writeFile(root + QStringLiteral("/flag-notes.json"),
                          feed(QStringLiteral("1.10"), {}, QStringLiteral("releaseNotes"))));
        // The first 30 bytes break off in the middle of the object, so the text is not valid JSON.
        QVERIFY(writeFile(root + QStringLiteral("/broken.json"),
                          feed(QStringLiteral("1.10")).left(30)));
        QVERIFY(writeFile(root + QStringLiteral("/error.html"),
                          "<html><body><h1>500 Internal Server Error</h1></body></html>"));
        QVERIFY(m_server.start(root, &m_certificates));
        QVERIFY(m_strangerServer.start(root, &m_untrusted));
        QVERIFY(m_plainServer.start(root, nullptr));
    }

    // Qt Test calls this before each data row too, so each row starts as if no check had ever run.
    void init() { storeCheckDate(QVariant()); }

    void interactiveCheck_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("title");
        // The whole message, or a part of it for failures.
        QTest::addColumn<QString>("message");

        const QString offer = QStringLiteral("Version 1.10 is Available");
        const QString offerText = QStringLiteral("Smoother debriefs.\n\nReleased: 1 April 2025");
        const QString failed = QStringLiteral("Update Check Failed");
        // As text, "1.10" sorts before "1.9". This row and the next hold the comparison to
        // numbers, part by part: 10 is more than 9.
        QTest::newRow("1.10 over 1.9") << "files/feed-1.10.json"
                                       << "1.9" << offer << offerText;
        QTest::newRow("1.9 under 1.10") << "files/feed-1.9.json"
                                        << "1.10"
                                        << "You're Up to Date"
                                        << "Tarnwick 1.10 is the latest version.";
        QTest::newRow("equal") << "files/feed-1.10.json"
                               << "1.10"
                               << "You're Up to Date"
                               << "Tarnwick 1.10 is the latest version.";
        // With no running version known, whatever the feed names is offered.
        QTest::newRow("no running version") << "files/feed-1.9.json"
                                            << ""
                                            << "Version 1.9 is Available"
                                            << "Smoother debriefs.\n\nReleased: 1 April 2025";
        // A valid feed under an error status is not read.
        QTest::newRow("feed with an error status")
            << "status/404/feed-1.10.json"
            << "1.9" << failed << "The server answered 404 Not Found.";
        // A redirect is followed as long as the new address is https too; the row "redirect to
        // plain http" is the counterpart.
        QTest::newRow("redirect within https") << "redirect/feed-1.10.json"
                                               << "1.9" << offer << offerText;
        QTest::newRow("without build") << "files/no-build.json"
                                       << "1.9" << failed << "“build” is missing";
        QTest::newRow("without minimumSystemVersion")
            << "files/no-minimum.json"
            << "1.9" << failed << "“minimumSystemVersion” is missing";
        // The key is present but holds true, which must be told apart from a missing key in the
        // message.
        QTest::newRow("notes not text") << "files/flag-notes.json"
                                        << "1.9" << failed << "“releaseNotes” is not text";
        QTest::newRow("malformed JSON") << "files/broken.json"
                                        << "1.9" << failed << "not valid JSON";
        QTest::newRow("server error page")
            << "status/500/error.html"
            << "1.9" << failed << "The server answered 500 Internal Server Error.";
        // Port 1 on loopback, where no server is expected to listen, so the connection is refused
        // at once without leaving the machine.
        QTest::newRow("unreachable") << "url:https://127.0.0.1:1/feed.json"
                                     << "1.9" << failed << "refused";
        QTest::newRow("plain http feed") << "plain:files/feed-1.10.json"
                                         << "1.9" << failed << "does not use HTTPS";
        QTest::newRow("untrusted certificate") << "stranger:files/feed-1.10.json"
                                               << "1.9" << failed << "SSL";
        // The %1 is replaced in interactiveCheck() with the port of m_server, which is part of the
        // address in the message.
        QTest::newRow("redirect to plain http")
            << "redirect-plain/feed-1.10.json"
            << "1.9" << failed
            << "The server sent the download on to “http://127.0.0.1:%1/files/feed-1.10.json”, "
               "an address that does not use HTTPS, so Tarnwick did not follow it.";
        // The feed has no end, so the check must stop by size and not wait for the server to
        // finish.
        QTest::newRow("endless feed") << "endless"
                                      << "1.9" << failed << "more than 1 MB";
        QTest::newRow("no feed in the build") << "url:"
                                              << "1.9" << failed << "names no update feed";
    }
    // Runs each row twice, first as a check the user asked for, where every outcome raises an
    // alert, then silently with a second checker, where nothing but an offer may show.
    void interactiveCheck()
    {
        QFETCH(QString, feed);
        QFETCH(QString, running);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Filled in just where the marker occurs, since QString::arg() warns about a text without
        // one.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(m_server.url(QString()).port());
        auto checker = makeChecker(feedUrl(feed), running);
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        checker->checkForUpdates();
        // The row without a feed address needs no network and may finish inside checkForUpdates(),
        // so the count is looked at before waiting.
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(checker->isAlertShown());
        QCOMPARE(checker->alertTitle(), title);
        // Failure texts may carry details from the system or the TLS library, so a part is enough
        // there. The other messages are compared in full.
        if (title.startsWith(QLatin1String("Update Check Failed")))
            QVERIFY2(checker->alertMessage().contains(message),
                     qPrintable(checker->alertMessage()));
        else
            QCOMPARE(checker->alertMessage(), message);
        // Derived from the expected title. It decides the expected buttons and style, and whether
        // the silent check below may show anything.
        const bool offer = title.startsWith(QLatin1String("Version "));
        const QStringList buttons =
            offer ? QStringList{QStringLiteral("Download & Install"), QStringLiteral("Later")}
                  : QStringList{QStringLiteral("OK")};
        QCOMPARE(checker->alertButtons(), buttons);
        QCOMPARE(checker->alertStyle(), offer ? UpdateChecker::AlertStyle::Warning
                                              : UpdateChecker::AlertStyle::Informational);
        // "Later" and "OK" do nothing but close.
        checker->respondToAlert(checker->alertButtons().size() - 1);
        QVERIFY(!checker->isAlertShown());
        QVERIFY(!checker->isUpdating());

        // Silently, only the offer shows.
        auto silent = makeChecker(feedUrl(feed), running);
        QSignalSpy silentFinished(silent.get(), &UpdateChecker::checkFinished);
        // Runs although the first checker has just stored its date: the 24-hour rule belongs to
        // checkForUpdatesInBackground(), not to this method.
        silent->performCheck(true);
        QVERIFY(silentFinished.count() == 1 || silentFinished.wait(60000));
        QCOMPARE(silent->isAlertShown(), offer);
        if (offer)
            QCOMPARE(silent->alertTitle(), title);
    }

    // A server that takes the connection and never answers, or one that sends a byte every
    // 2 s, too little for the stall timer to notice: the date is stored before the request,
    // and the check gives up on the stall time, the deadline or the minimum rate.
    void slowServer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<qint64>("minimumRate");
        QTest::addColumn<QString>("message");
        // A limit of 0 is switched off. Here just the 1.5 seconds without any data can end the
        // check.
        QTest::newRow("silent") << "silent" << 1500 << 0 << qint64(0)
                                << "The server 127.0.0.1 stopped answering for 1.5 seconds.";
        // One byte every 2 seconds never reaches the 30-second stall time, so the deadline of 1
        // second is what ends it.
        QTest::newRow("trickling past the deadline")
            << "trickle/feed-1.10.json" << 30000 << 1000 << qint64(0)
            << "The download from 127.0.0.1 did not finish within 1 second, so it was stopped.";
        // The same trickle is about half a byte a second, far below 64, and with no deadline set
        // the rate is the limit that applies.
        QTest::newRow("trickling below the minimum rate")
            << "trickle/feed-1.10.json" << 30000 << 0 << qint64(64)
            << "The server 127.0.0.1 sent less than 64 bytes a second, so the download was "
               "stopped.";
    }
    void slowServer()
    {
        QFETCH(QString, path);
        QFETCH(int, stallMs);
        QFETCH(int, deadlineMs);
        QFETCH(qint64, minimumRate);
        QFETCH(QString, message);
        auto checker = makeChecker(m_server.url(path), QStringLiteral("1.9"),
                                   [&](update::UpdateEnvironment &environment) {
                                       environment.stallTimeoutMs = stallMs;
                                       environment.deadlineMs = deadlineMs;
                                       environment.minimumBytesPerSecond = minimumRate;
                                       // Measures the rate over one second, so the row for the
                                       // minimum rate comes to its end soon.
                                       environment.rateWindowMs = 1000;
                                   });
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        checker->checkForUpdates();
        // Read before the event loop has run again. Together with the count of 0 below, this shows
        // that the date is stored at the start of the check and not after its result.
        const QVariant stored = storedCheckDate();
        QCOMPARE(stored.metaType(), QMetaType::fromType<QDateTime>());
        // The second of slack allows for a stored time without its fraction of a second.
        QVERIFY(stored.toDateTime() >= before.addSecs(-1));
        QCOMPARE(finished.count(), 0);
        // Waiting without looking at the count is right here, as the line above has just shown
        // that the signal is still to come.
        QVERIFY(finished.wait(60000));
        QCOMPARE(checker->alertTitle(), QStringLiteral("Update Check Failed"));
        QCOMPARE(checker->alertMessage(), message);
    }

    // The background check at launch over the stored date: it starts (and stores a new date
    // at once) only when the last check started 24 hours ago or more.
    void backgroundCheck_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("runs");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QTest::newRow("never") << QVariant() << true;
        QTest::newRow("25 h ago") << QVariant(now.addSecs(-25 * 3600)) << true;
        // 86400 - 60 = 86340 seconds ago. The minute to spare keeps the row below 24 hours while
        // the test is running.
        QTest::newRow("23 h 59 min ago") << QVariant(now.addSecs(-86400 + 60)) << false;
        // A date in the future gives a negative age, which is less than 24 hours, so no check
        // runs.
        QTest::newRow("tomorrow") << QVariant(now.addDays(1)) << false;
        // A stored value that is no date counts like none at all, and the check that follows
        // replaces it.
        QTest::newRow("not a date") << QVariant(QStringLiteral("soon")) << true;
    }
    void backgroundCheck()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, runs);
        // Overrides the empty state left by init(); the "never" row passes an invalid value and so
        // keeps it.
        storeCheckDate(stored);
        auto checker = makeChecker(m_server.url(QStringLiteral("files/feed-1.10.json")),
                                   QStringLiteral("1.9"));
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        checker->checkForUpdatesInBackground();
        const QVariant after = storedCheckDate();
        // An untouched date is the sign that no check started, because a check that starts stores
        // a new one at once.
        if (!runs) {
            QCOMPARE(after, stored);
            return;
        }
        QVERIFY(after.toDateTime() >= before.addSecs(-1));
        QVERIFY(finished.wait(60000));
        // A silent check still offers a newer version.
        QCOMPARE(checker->alertTitle(), QStringLiteral("Version 1.10 is Available"));

        // Launching again at once checks nothing.
        auto again = makeChecker(m_server.url(QStringLiteral("files/feed-1.10.json")),
                                 QStringLiteral("1.9"));
        // The date written by the first checker is moments old, so this one must leave it
        // unchanged. It can be compared right away, without waiting for a request.
        again->checkForUpdatesInBackground();
        QCOMPARE(storedCheckDate(), after);
    }

    // Checks are not serialised, and their alerts wait their turn.
    void alertsQueue()
    {
        // A feed with 1.9 against a running 1.10 gives "You're Up to Date" for both checks, so the
        // two alerts have the same text and can be told apart by the count of changes alone.
        auto checker = makeChecker(m_server.url(QStringLiteral("files/feed-1.9.json")),
                                   QStringLiteral("1.10"));
        QSignalSpy finished(checker.get(), &UpdateChecker::checkFinished);
        QSignalSpy alerts(checker.get(), &UpdateChecker::alertChanged);
        checker->checkForUpdates();
        checker->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QCOMPARE(checker->alertTitle(), QStringLiteral("You're Up to Date"));
        // Answers the first alert with "OK", its one button at index 0; the waiting second alert
        // takes its place within this call.
        checker->respondToAlert(0);
        QVERIFY(checker->isAlertShown());
        QCOMPARE(checker->alertTitle(), QStringLiteral("You're Up to Date"));
        checker->respondToAlert(0);
        QVERIFY(!checker->isAlertShown());
        // One change when the first alert shows, one when the second replaces it and one when that
        // closes. The second alert's arrival in the queue is not a change.
        QCOMPARE(alerts.count(), 3);
    }
};

// No GUI application is needed, because alerts are read from the checker and not from windows, so
// these tests run without a display.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
