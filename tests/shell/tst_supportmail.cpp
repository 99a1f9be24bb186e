/*
 * Checks the pure text functions behind the support mail and the about panel: the mail body, the
 * mailto URL made from it, the check of web addresses and the about texts. Most tests are tables
 * that pair a complete input with inputs lacking one part, so that each fallback is seen alone.
 * Build facts are passed in as values, which keeps the expected strings independent of the build
 * that runs the tests. Only the system fields are read from the machine itself.
 */
#include "shell/AboutTexts.h"
#include "shell/SupportMail.h"

#include <QTest>
#include <QUrlQuery>

using namespace tarnwick;
using namespace tarnwick::shell;

// The texts the about panel and the support mail are made of, with what they fall back to.
class TestSupportMail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodyNamesTheBuildAndTheSystem_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("buildTime");
        QTest::addColumn<QString>("says");
        QTest::newRow("complete") << "1.2.0"
                                  << "2025-03-14T10:00:00Z"
                                  << "My app version is 1.2.0, built 2025-03-14T10:00:00Z.";
        // An empty version reads "unknown" in the mail, whereas the about panel shows "1.0" for
        // the same input.
        QTest::newRow("no version") << ""
                                    << "2025-03-14T10:00:00Z"
                                    << "My app version is unknown, built 2025-03-14T10:00:00Z.";
        QTest::newRow("no build time") << "1.2.0"
                                       << ""
                                       << "My app version is 1.2.0, built unknown.";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "My app version is unknown, built unknown.";
    }
    void bodyNamesTheBuildAndTheSystem()
    {
        QFETCH(QString, version);
        QFETCH(QString, buildTime);
        QFETCH(QString, says);
        // The build number "7" is passed but appears nowhere in the expected body, which names
        // only the version and the build time.
        const QString body = SupportMail::body({version, QStringLiteral("7"), buildTime},
                                               QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                               QStringLiteral("x86_64"));
        QCOMPARE(body,
                 "Hi, guys\n\nI need help with the app.\n\n" + says +
                     "\n\nI'm running Debian GNU/Linux 12 (bookworm) (x86_64).\n\n--\nFriend");
    }

    // The URL exactly as the mail program receives it, percent-encoded as QUrl writes it.
    void mailtoUrlCarriesSubjectAndBody()
    {
        // Null strings are used here in place of the empty ones in the table above, and they lead
        // to the same "unknown".
        const QString body = SupportMail::body({QString(), QStringLiteral("7"), QString()},
                                               QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                               QStringLiteral("x86_64"));
        const QUrl url = SupportMail::url(QStringLiteral("help+dive@tarnwick.invalid"), body);
        // Spaces must become %20 and not "+", and newlines %0A. The "+" in the address stays a
        // literal plus, and the comma, slashes, apostrophe and parentheses are left as they are.
        QCOMPARE(url.toEncoded(),
                 QByteArray("mailto:help+dive@tarnwick.invalid"
                            "?subject=Tarnwick%20Support"
                            "&body=Hi,%20guys%0A%0AI%20need%20help%20with%20the%20app.%0A%0A"
                            "My%20app%20version%20is%20unknown,%20built%20unknown.%0A%0A"
                            "I'm%20running%20Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)."
                            "%0A%0A--%0AFriend"));
        // Read back, the parts are what was put in, in this order.
        const QUrlQuery query(url);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("help+dive@tarnwick.invalid"));
        // Full decoding turns %0A and %20 back into the original characters. Comparing whole lists
        // also fixes the order and rules out extra items.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"subject", "Tarnwick Support"}, {"body", body}}));
    }

    void aBodyWithPercentSignsSurvives()
    {
        // Each of these signs has a meaning in a URL. Left unescaped, "&" would end the body after
        // "100% ", "#" would start a fragment, and "%" would be read as the start of an escape.
        const QString body = SupportMail::body({QStringLiteral("1.0"), QString(), QString()},
                                               QStringLiteral("Test OS 100% & more = fun #1"),
                                               QStringLiteral("x86_64"));
        const QUrl url = SupportMail::url(QStringLiteral("help@tarnwick.invalid"), body);
        QVERIFY(url.isValid());
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    }

    void noUrlWithoutAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("no at sign") << "support";
        QTest::newRow("two at signs") << "a@b@tarnwick.invalid";
        QTest::newRow("space") << "dive support@tarnwick.invalid";
        QTest::newRow("nothing before") << "@tarnwick.invalid";
        QTest::newRow("nothing after") << "support@";
        // This row has two at signs as well as a comma, so it does not show which of them leads to
        // the refusal.
        QTest::newRow("a list") << "a@tarnwick.invalid,b@tarnwick.invalid";
    }
    void noUrlWithoutAnAddress()
    {
        QFETCH(QString, address);
        // A refused address is reported as an empty URL, which callers can test before they offer
        // the mail.
        QVERIFY(SupportMail::url(address, QStringLiteral("body")).isEmpty());
    }

    void webAddressesMustBeComplete_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://downloads.tarnwick.invalid/Tarnwick-Samples.tar.gz"
                               << true;
        QTest::newRow("empty") << "" << false;
        // QUrl reads this as a relative path, which is valid to it, so the check has to ask for a
        // scheme and not just for validity.
        QTest::newRow("no scheme") << "downloads.tarnwick.invalid/samples" << false;
        // The third slash already begins the path, which leaves the host empty.
        QTest::newRow("no host") << "https:///samples" << false;
        QTest::newRow("spaces") << "https://down loads.invalid/x" << false;
        QTest::newRow("words") << "not a url" << false;
    }
    void webAddressesMustBeComplete()
    {
        QFETCH(QString, setting);
        QFETCH(bool, usable);
        const QUrl url = webAddress(setting);
        QCOMPARE(!url.isEmpty(), usable);
        // A usable setting must also come back unchanged. For the others, emptiness is all there
        // is to check.
        if (usable)
            QCOMPARE(url.toString(), setting);
    }

    void systemFieldsAreFilled()
    {
        // The values depend on the machine running the test, so it asks only that they are filled
        // and that the machine is not the word "unknown".
        QVERIFY(!SupportMail::systemVersion().isEmpty());
        QVERIFY(!SupportMail::machine().isEmpty());
        QVERIFY(SupportMail::machine() != QStringLiteral("unknown"));
    }

    // The about panel says what the build says: the build number only when there is one, the
    // build time in the locale's words and the local time, never a placeholder.
    void aboutSaysWhatTheBuildSays_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shownVersion");
        QTest::addColumn<QString>("shownNumber");
        QTest::addColumn<QString>("facts");
        // Berlin is one hour ahead of UTC on 14 March, before summer time starts, so 10:00Z is
        // shown as 11:00.
        QTest::newRow("complete") << "1.2.0"
                                  << "42"
                                  << "2025-03-14T10:00:00Z"
                                  << "en_GB"
                                  << "1.2.0"
                                  << "42"
                                  << "\n\nBuild: 42\nBuilt: 14 Mar 2025 11:00";
        QTest::newRow("German") << "1.2.0"
                                << "42"
                                << "2025-03-14T10:00:00Z"
                                << "de_DE"
                                << "1.2.0"
                                << "42"
                                << "\n\nBuild: 42\nBuilt: 14. März 2025 11:00";
        // 22:30Z is 23:30 in Berlin, still the same day, and the American locale writes it as
        // 11:30 PM.
        QTest::newRow("American") << "1.2.0"
                                  << "42"
                                  << "2025-03-14T22:30:00Z"
                                  << "en_US"
                                  << "1.2.0"
                                  << "42"
                                  << "\n\nBuild: 42\nBuilt: Mar 14, 2025 11:30 PM";
        QTest::newRow("no version") << ""
                                    << "42"
                                    << "2025-03-14T10:00:00Z"
                                    << "en_GB"
                                    << "1.0"
                                    << "42"
                                    << "\n\nBuild: 42\nBuilt: 14 Mar 2025 11:00";
        // Without a number the whole "Build:" line goes, while the blank line before the facts
        // stays.
        QTest::newRow("no build number") << "1.2.0"
                                         << ""
                                         << "2025-03-14T10:00:00Z"
                                         << "en_GB"
                                         << "1.2.0"
                                         << ""
                                         << "\n\nBuilt: 14 Mar 2025 11:00";
        // Text that cannot be read as a time is shown as it was given, neither dropped nor
        // replaced.
        QTest::newRow("a time that is not one") << "1.2.0"
                                                << "7"
                                                << "yesterday"
                                                << "en_GB"
                                                << "1.2.0"
                                                << "7"
                                                << "\n\nBuild: 7\nBuilt: yesterday";
        // With no facts at all, the blank line that would introduce them must be missing too.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "en_GB"
                                 << "1.0"
                                 << ""
                                 << "";
    }
    void aboutSaysWhatTheBuildSays()
    {
        QFETCH(QString, version);
        QFETCH(QString, number);
        QFETCH(QString, time);
        QFETCH(QString, locale);
        QFETCH(QString, shownVersion);
        QFETCH(QString, shownNumber);
        QFETCH(QString, facts);
        // Set before the texts are made, since the build time is converted to local time. It stays
        // set for the rest of the process.
        qputenv("TZ", "Europe/Berlin");
        const AboutTexts texts = AboutTexts::of({version, number, time}, QLocale(locale));
        QCOMPARE(texts.applicationName, QStringLiteral("Tarnwick"));
        QCOMPARE(texts.version, shownVersion);
        QCOMPARE(texts.buildNumber, shownNumber);
        // Locale data differ in which space stands before "PM".
        QString credits = texts.credits;
        // Turns the narrow no-break space U+202F and the no-break space U+00A0 into plain spaces,
        // so "11:30 PM" matches whichever one the locale data use.
        credits.replace(QChar(0x202f), QLatin1Char(' ')).replace(QChar(0xa0), QLatin1Char(' '));
        QCOMPARE(credits,
                 "Tarnwick helps dive instructors import GoPro footage, review clips, add timed "
                 "notes, and present a sequenced debrief.\n\nBuilt for fast post-dive review and "
                 "fullscreen student feedback." +
                     facts);
    }
};

// Only strings and URLs are tested, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSupportMail)
#include "tst_supportmail.moc"
