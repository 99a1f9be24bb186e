/*
 * Checks the import screen's text functions by comparing their output with literal strings, once
 * for British English and once for German. The data function runs first and does the real work: it
 * calls each function under test while building the rows, so a row holds a finished text beside
 * the expected one. The test function then runs once per row and only compares the two. The locale
 * is passed to every call, so the results don't hang on the machine's own settings.
 */
#include "import/screen/ImportTexts.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;

// The import screen's words in two locales: dates as the locale writes them, sizes in decimal
// units with the locale's decimal sign, and the alert's three forms.
class TestImportTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        // Each row below must stream its values in this column order and with these types,
        // computed text first.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const QDate day(2025, 3, 14);
        for (const QString &name : {QStringLiteral("en_GB"), QStringLiteral("de_DE")}) {
            const QLocale l(name);
            const bool en = name == QLatin1String("en_GB");
            // The prefix keeps row names distinct between the two passes and shows which locale
            // failed.
            const char *n = en ? "en_GB " : "de_DE ";
            // The expected literals are const char pointers, which Qt Test turns into QString as
            // UTF-8, so this file must stay UTF-8 for "März" and "·" to match.
            QTest::newRow(QByteArray(n + QByteArray("complete date")).constData())
                << completeDate(day, l)
                << (en ? "Friday, 14 March 2025" : "Freitag, 14. März 2025");
            // 999 is the last value below the kilobyte step and shows as a whole number.
            QTest::newRow(QByteArray(n + QByteArray("bytes")).constData())
                << fileSize(999, l) << (en ? "999 bytes" : "999 Bytes");
            QTest::newRow(QByteArray(n + QByteArray("kilobytes, decimal")).constData())
                << fileSize(1500, l) << (en ? "1.5 kB" : "1,5 kB");
            // This row pins decimal units: 1.34 rounds to 1.3, while dividing by 1024 three times
            // would give 1.2. The 1500 row can't tell, as 1500 / 1024 also rounds to 1.5.
            QTest::newRow(QByteArray(n + QByteArray("gigabytes, decimal")).constData())
                << fileSize(1'340'000'000, l) << (en ? "1.3 GB" : "1,3 GB");
            // The day's size exceeds a signed 32-bit integer. The proxies' 310.0 keeps its zero
            // decimal.
            QTest::newRow(QByteArray(n + QByteArray("day with proxies")).constData())
                << daySize(4'210'000'000, 310'000'000, l)
                << (en ? "4.2 GB + 310.0 MB proxies" : "4,2 GB + 310,0 MB proxies");
            QTest::newRow(QByteArray(n + QByteArray("day with small proxies")).constData())
                << daySize(999, 1500, l)
                << (en ? "999 bytes + 1.5 kB proxies" : "999 Bytes + 1,5 kB proxies");
            // Zero proxies drop the whole second part, plus sign included.
            QTest::newRow(QByteArray(n + QByteArray("day without proxies")).constData())
                << daySize(1'340'000'000, 0, l) << (en ? "1.3 GB" : "1,3 GB");
            QTest::newRow(QByteArray(n + QByteArray("one clip on a day")).constData())
                << clipCount(1, l) << "1 clip";
            QTest::newRow(QByteArray(n + QByteArray("no clip on a day")).constData())
                << clipCount(0, l) << "0 clips";
            // Above a thousand, the locale's group separator shows; the word "clips" stays English
            // in both locales.
            QTest::newRow(QByteArray(n + QByteArray("many clips on a day")).constData())
                << clipCount(1204, l) << (en ? "1,204 clips" : "1.204 clips");
            // The day row's cameras: one camera's model; the count for several, with one
            // model name when they share it, every model's otherwise.
            const QStringList hero11{QStringLiteral("HERO11 Black")};
            QTest::newRow(QByteArray(n + QByteArray("no camera named")).constData())
                << dayCameras({}, l) << "";
            QTest::newRow(QByteArray(n + QByteArray("one camera")).constData())
                << dayCameras(hero11, l) << "HERO11 Black";
            QTest::newRow(QByteArray(n + QByteArray("two cameras of one model")).constData())
                << dayCameras(hero11 + hero11, l) << "HERO11 Black · 2 cameras";
            // The list has one entry per camera, so repeats count: three entries give two names
            // and "3 cameras".
            QTest::newRow(QByteArray(n + QByteArray("cameras of two models")).constData())
                << dayCameras(hero11 + QStringList{"HERO5 Black", "HERO11 Black"}, l)
                << "HERO11 Black, HERO5 Black · 3 cameras";
            // A null model name still counts as a camera and falls back to "GoPro", unlike the
            // empty list, which gives an empty text.
            QTest::newRow(QByteArray(n + QByteArray("a camera without a model")).constData())
                << dayCameras({QString()}, l) << "GoPro";
            QTest::newRow(QByteArray(n + QByteArray("many cameras")).constData())
                << dayCameras(QStringList(1200, QStringLiteral("HERO9 Black")), l)
                << (en ? "HERO9 Black · 1,200 cameras" : "HERO9 Black · 1.200 cameras");
            // The short date drops the weekday; German March reads "März" here as in the complete
            // date.
            QTest::newRow(QByteArray(n + QByteArray("button")).constData())
                << importButtonText(day, l) << (en ? "Import 14 Mar 2025" : "Import 14. März 2025");
            QTest::newRow(QByteArray(n + QByteArray("one clip")).constData())
                << importDoneMessage(1, day, l)
                << (en ? "Imported 1 clip for 14 Mar 2025." : "Imported 1 clip for 14. März 2025.");
            QTest::newRow(QByteArray(n + QByteArray("clips")).constData())
                << importDoneMessage(2, day, l)
                << (en ? "Imported 2 clips for 14 Mar 2025."
                       : "Imported 2 clips for 14. März 2025.");
            // Zero has its own sentence in place of "Imported 0 clips".
            QTest::newRow(QByteArray(n + QByteArray("all there")).constData())
                << importDoneMessage(0, day, l)
                << (en ? "All clips for 14 Mar 2025 are already in your library."
                       : "All clips for 14. März 2025 are already in your library.");
        }
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include after
// it is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestImportTexts)
#include "tst_importtexts.moc"
