/*
 * Checks the rules of an update check as plain function calls, with no server, settings file or
 * waiting. Each test is a table of inputs and expected results, and the current time is passed in
 * as an argument, so limits can be tested to the millisecond. Feed bodies start from one complete
 * object that the rows then spoil one key at a time. The choice of the page to open for a release
 * is tested on an UpdateInfo filled in by hand, without decoding.
 */
#include "update/CheckSchedule.h"
#include "update/UpdateInfo.h"
#include "update/VersionOrder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace tarnwick::update;

namespace {

// The baseline for every decoding row. feedDecoding compares the decoded fields with these same
// values, so a change here has to be repeated there.
QJsonObject completeFeed()
{
    return QJsonObject{
        {QStringLiteral("version"), QStringLiteral("1.1")},
        {QStringLiteral("build"), QStringLiteral("42")},
        {QStringLiteral("releaseDate"), QStringLiteral("2025-04-01")},
        {QStringLiteral("url"), QStringLiteral("https://127.0.0.1/releases/Tarnwick-1.1.tar.gz")},
        {QStringLiteral("minimumSystemVersion"), QStringLiteral("12")},
        {QStringLiteral("releaseNotes"), QStringLiteral("Faster imports.")}};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

} // namespace

// The three decisions a check makes before anything is shown: is the published version newer,
// is the background check due, and is the body a feed at all.
class TestUpdateDecisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order column is the exact result of compareVersions for published against running: 1, 0
    // or -1, not merely its sign.
    void versionOrder_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << 1;
        QTest::newRow("1.9 before 1.10") << "1.9"
                                         << "1.10" << -1;
        QTest::newRow("2.0 after 1.12") << "2.0"
                                        << "1.12" << 1;
        QTest::newRow("equal") << "1.4.2"
                               << "1.4.2" << 0;
        // Digit runs count by value, so 007 equals 7 and neither version is newer.
        QTest::newRow("leading zeros are the same number") << "1.007"
                                                           << "1.7" << 0;
        QTest::newRow("longer after its prefix") << "1.0.1"
                                                 << "1.0" << 1;
        QTest::newRow("1.0 after the missing version") << "1.0"
                                                       << "0" << 1;
        // The two 30-digit runs differ only at their very end, 90 against 89. Converting them to a
        // 64-bit integer would overflow, so the digits themselves must decide.
        QTest::newRow("runs longer than 64 bits") << "1.123456789012345678901234567890"
                                                  << "1.123456789012345678901234567889" << 1;
        // Letters split the text into runs, and the numbers after the common "b" are compared by
        // value: 3 comes before 10.
        QTest::newRow("text between numbers") << "1.2b3"
                                              << "1.2b10" << -1;
        // Where one version has a number and the other a letter, the number comes first.
        QTest::newRow("digits against a letter") << "1.2"
                                                 << "1.b" << -1;
        // An empty version sorts even below "0", so any published version is newer than it.
        QTest::newRow("empty before anything") << ""
                                               << "0" << -1;
    }
    // Each row is also tested with its arguments swapped, which must give the opposite sign, so a
    // comparison that favours one side fails. isNewerVersion has to agree and be false for equal
    // versions.
    void versionOrder()
    {
        QFETCH(QString, published);
        QFETCH(QString, running);
        QFETCH(int, order);
        QCOMPARE(compareVersions(published, running), order);
        QCOMPARE(compareVersions(running, published), -order);
        QCOMPARE(isNewerVersion(published, running), order > 0);
    }

    void backgroundCheck_data()
    {
        // A fixed instant, so the results do not depend on the clock or on how long the run takes.
        const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        QTest::newRow("never") << QVariant() << now << true;
        QTest::newRow("not a date") << QVariant(QStringLiteral("yesterday")) << now << true;
        QTest::newRow("a week ago") << QVariant(now.addDays(-7)) << now << true;
        // The limit is inclusive: exactly 86400 seconds is due, while the row one millisecond
        // short is not.
        QTest::newRow("24 h ago") << QVariant(now.addSecs(-86400)) << now << true;
        QTest::newRow("23 h 59 min ago") << QVariant(now.addSecs(-86400 + 60)) << now << false;
        QTest::newRow("one millisecond short")
            << QVariant(now.addMSecs(-86400000 + 1)) << now << false;
        QTest::newRow("just now") << QVariant(now) << now << false;
        QTest::newRow("in the future") << QVariant(now.addDays(3)) << now << false;
        // The clock was set back: the future date holds the check off until it lies 24 h
        // in the past.
        QTest::newRow("future date, 23 h 59 min after it")
            << QVariant(now.addDays(3)) << now.addDays(4).addSecs(-60) << false;
        // The stored date is three days ahead and the check is asked about at four days ahead,
        // which makes the gap exactly 24 hours. The row before asks 60 seconds earlier and is
        // refused.
        QTest::newRow("future date, 24 h after it")
            << QVariant(now.addDays(3)) << now.addDays(4) << true;
        // 24 hours before noon UTC on 1 June reads 07:00 on 31 May at five hours behind UTC. It is
        // the same instant, so the check is due; comparing clock readings would put the gap at 29
        // hours.
        QTest::newRow("another time zone, 24 h ago")
            << QVariant(now.addSecs(-86400).toOffsetFromUtc(-5 * 3600)) << now << true;
    }
    void backgroundCheck()
    {
        QFETCH(QVariant, lastCheck);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(isBackgroundCheckDue(lastCheck, now), due);
    }

    void feedDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Empty: decodes; otherwise a fragment of the failure's description.
        QTest::addColumn<QString>("failure");

        QTest::newRow("complete") << json(completeFeed()) << QString();
        QJsonObject extra = completeFeed();
        // One extra key is a number on purpose: the rule that values must be text applies to the
        // known keys only.
        extra.insert(QStringLiteral("channel"), 3);
        extra.insert(QStringLiteral("signature"), QStringLiteral("c2ln"));
        QTest::newRow("other keys are ignored") << json(extra) << QString();
        const char *keys[] = {"version",     "build", "releaseDate", "url", "minimumSystemVersion",
                              "releaseNotes"};
        // Gives two rows for each of the six keys, one without it and one with a number in its
        // place, so every key is shown to be required and to be text. The messages must name the
        // key at fault.
        for (const char *key : keys) {
            QJsonObject missing = completeFeed();
            missing.remove(QLatin1String(key));
            QTest::addRow("without %s", key)
                << json(missing) << QStringLiteral("“%1” is missing").arg(QLatin1String(key));
            QJsonObject number = completeFeed();
            number.insert(QLatin1String(key), 11);
            QTest::addRow("%s as a number", key)
                << json(number) << QStringLiteral("“%1” is not text").arg(QLatin1String(key));
        }
        // A null counts as present with the wrong type, so the message is "not text" and not
        // "missing".
        QJsonObject null = completeFeed();
        null.insert(QStringLiteral("build"), QJsonValue::Null);
        QTest::newRow("null value") << json(null) << QStringLiteral("“build” is not text");
        QTest::newRow("error page") << QByteArray("<html><body>502 Bad Gateway</body></html>")
                                    << QStringLiteral("not valid JSON");
        // 40 bytes end inside the second key of the sorted, indented output.
        QTest::newRow("cut short")
            << json(completeFeed()).left(40) << QStringLiteral("not valid JSON");
        QTest::newRow("empty body") << QByteArray() << QStringLiteral("not valid JSON");
        // This is valid JSON with a version in it, so it passes the parser and must be turned down
        // for its outermost type, with a message of its own.
        QTest::newRow("an array") << QByteArray("[{\"version\": \"1.1\"}]")
                                  << QStringLiteral("not a JSON object");
    }
    // A result holds either info or an error, and both sides are checked: success must leave the
    // error empty, and failure must leave info empty.
    void feedDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const UpdateInfoDecoding decoded = decodeUpdateInfo(body);
        if (failure.isEmpty()) {
            // Has to come first: on failure it returns from the test, so the lines below do not
            // dereference an empty info.
            QVERIFY2(decoded.info, qPrintable(decoded.error));
            QCOMPARE(decoded.info->version, QStringLiteral("1.1"));
            QCOMPARE(decoded.info->build, QStringLiteral("42"));
            QCOMPARE(decoded.info->releaseDate, QStringLiteral("2025-04-01"));
            QCOMPARE(decoded.info->minimumSystemVersion, QStringLiteral("12"));
            QCOMPARE(decoded.info->releaseNotes, QStringLiteral("Faster imports."));
            QVERIFY(decoded.error.isEmpty());
        } else {
            QVERIFY(!decoded.info);
            QVERIFY2(decoded.error.contains(failure), qPrintable(decoded.error));
        }
    }

    // Where the offer sends a user whose copy the system's package manager updates.
    void releasePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("named") << "https://127.0.0.1/tarnwick/1.1"
                               << "https://127.0.0.1/d/Tarnwick-1.1.tar.gz"
                               << QUrl(QStringLiteral("https://127.0.0.1/tarnwick/1.1"));
        // With no page named, the address is cut back to its folder: both the file name and the
        // query ?x=1 go, and the closing slash stays.
        QTest::newRow("the package's folder") << ""
                                              << "https://127.0.0.1/d/Tarnwick-1.1.tar.gz?x=1"
                                              << QUrl(QStringLiteral("https://127.0.0.1/d/"));
        // A page that is not HTTPS is treated like a missing one, and the package's folder is used
        // in its place.
        QTest::newRow("a plain http page is not opened")
            << "http://127.0.0.1/p"
            << "https://127.0.0.1/d/T.tar.gz" << QUrl(QStringLiteral("https://127.0.0.1/d/"));
        // The fallback must be HTTPS as well. With an ftp package address nothing is left, and the
        // result is an empty QUrl.
        QTest::newRow("nothing usable") << ""
                                        << "ftp://127.0.0.1/T.tar.gz" << QUrl();
    }
    // Only the two fields the choice depends on are set, so the rows can hold addresses without a
    // whole feed around them.
    void releasePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, url);
        QFETCH(QUrl, expected);
        UpdateInfo info;
        info.releasePage = page;
        info.url = url;
        QCOMPARE(info.releasePageUrl(), expected);
    }
};

QTEST_GUILESS_MAIN(TestUpdateDecisions)
#include "tst_updatedecisions.moc"
