#include "ui/DateFormat.h"

#include <QTest>

using namespace tarnwick::ui;

// The short date of the sidebar and the import screen in the words and order of each locale.
class TestDateFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void abbreviatedDateInTheLocalesOwnForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("British") << "en_GB" << "14 Mar 2025";
        QTest::newRow("American") << "en_US" << "Mar 14, 2025";
        QTest::newRow("German, with its day's dot") << "de_DE" << "14. März 2025";
        QTest::newRow("French") << "fr_FR" << "14 mars 2025";
        QTest::newRow("Spanish, with its quoted words") << "es_ES" << "14 de mar de 2025";
        QTest::newRow("Japanese, weekday at the end") << "ja_JP" << "2025年3月14日";
        QTest::newRow("Korean, weekday after a space") << "ko_KR" << "2025년 3월 14일";
        QTest::newRow("Hungarian, year first, weekday after a comma")
            << "hu_HU" << "2025. márc. 14.";
        QTest::newRow("C") << "C" << "14 Mar 2025";
    }
    void abbreviatedDateInTheLocalesOwnForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(abbreviatedDate(QDate(2025, 3, 14), QLocale(locale)), expected);
    }

    // A single-digit day is not padded, the year never cut to two digits.
    void dayAndYearInFull()
    {
        QCOMPARE(abbreviatedDate(QDate(2009, 1, 5), QLocale(QStringLiteral("en_GB"))),
                 QStringLiteral("5 Jan 2009"));
        QCOMPARE(abbreviatedDate(QDate(2009, 1, 5), QLocale(QStringLiteral("de_DE"))),
                 QStringLiteral("5. Jan. 2009"));
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
