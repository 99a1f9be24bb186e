/*
 * Runs group, scan and import over a small card with one readable film and two whose headers are
 * out of bounds. The card is built once in initTestCase and shared by the rows. Each command must
 * succeed, print JSON and report exactly the two skipped files on standard error. The import row
 * goes on to list and check the library it has just made, so those steps depend on the import
 * before them.
 */
#include "CliRunner.h"
#include "FootageTree.h"
#include "HostileFootage.h"
#include "ResultChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

namespace {

// Start of the readable film; the other two follow 60 and 120 seconds later. Its date has to agree
// with the --day of the import row.
const QDateTime kMorning(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);

// Empty parts are dropped so that the final newline adds no entry, which lets the whole list be
// compared at once.
QStringList errorLines(const CliRun &r)
{
    return QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Files whose headers state what no camera records, read by every command that reads
// footage: each named with its reason, the rest of the card used as usual.
class TestCliHostileHeaders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ends in DCIM, and the messages name files relative to it, as in "100GOPRO/GX010002.MP4".
    QString m_card;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_card = m_dir.filePath(QStringLiteral("card/DCIM"));
        QVERIFY_OK(makeFootageTree(m_card, {{"100GOPRO/GX010001.MP4", kMorning}}));
        QVERIFY_OK(makeFarFetchedFootage(m_card + QStringLiteral("/100GOPRO/GX010002.MP4"),
                                         kMorning.addSecs(60), kClaimedStartSeconds));
        QVERIFY_OK(makeControlCodeFootage(m_card + QStringLiteral("/100GOPRO/GX010003.MP4"),
                                          kMorning.addSecs(120)));
    }

    // The card must stay second in each row, because the test replaces index 1 whatever it holds.
    void namesEachWithItsReason_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("group") << QStringList{"group", "CARD"};
        QTest::newRow("scan") << QStringList{"scan", "CARD"};
        QTest::newRow("import") << QStringList{"import", "CARD", "--day", "2025-03-14"};
    }

    void namesEachWithItsReason()
    {
        QFETCH(QStringList, arguments);
        arguments.replace(1, m_card);
        // The name carries the command, but only import is given the path, so "library-import" is
        // the one used.
        const QString library = m_dir.filePath(QStringLiteral("library-") + arguments.first());
        if (arguments.first() == QLatin1String("import"))
            arguments << QStringLiteral("--library") << library;
        const CliRun r = runCli(arguments);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(!r.json().isNull());
        // Comparing the full list fixes the order as well and fails on any further message. The
        // first file states far more than the 86400 seconds of 24 hours; the code of the second
        // begins with the byte 0x01, a control character.
        QCOMPARE(errorLines(r),
                 (QStringList{QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX010002.MP4: the "
                                             "duration it states, 600000000000001 s, is beyond "
                                             "24 hours"),
                              QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX010003.MP4: its "
                                             "video codec code (0x01766331) holds control "
                                             "characters")}));
        if (arguments.first() == QLatin1String("group")) {
            const QJsonArray groups = r.json().array();
            QCOMPARE(groups.size(), 1);
            // One second after kMorning, so the group's first chapter ends with the readable film.
            QCOMPARE(
                groups[0][QStringLiteral("chapters")][0][QStringLiteral("recordingEnd")].toString(),
                QStringLiteral("2025-03-14T10:00:01.000Z"));
        }
        if (arguments.first() != QLatin1String("import"))
            return;

        // Only the readable chapter came in, with its own length as the out point.
        QCOMPARE(QDir(library + QStringLiteral("/2025-03-14")).entryList(QDir::Files),
                 QStringList{QStringLiteral("GX010001.MP4")});
        const CliRun listing =
            runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QVERIFY2(listing.exitCode == 0, listing.err.constData());
        const QJsonArray clips =
            listing.json()[QStringLiteral("sessions")][0][QStringLiteral("clips")].toArray();
        QCOMPARE(clips.size(), 1);
        // 600 units at 600 per second make one second, the same length that group reports through
        // recordingEnd.
        QCOMPARE(clips[0][QStringLiteral("trimOut")].toObject(),
                 (QJsonObject{{QStringLiteral("value"), 600}, {QStringLiteral("timescale"), 600}}));
        // What was imported must also pass the program's own check; its output is shown if it does
        // not.
        const CliRun check =
            runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliHostileHeaders)
#include "tst_cli_hostileheaders.moc"
