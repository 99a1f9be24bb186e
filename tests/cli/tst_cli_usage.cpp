/*
 * Runs the command-line program as a separate command and compares its exit code, standard output
 * and standard error with the exact wording expected. Status 0 goes with help, version and
 * finished work, 1 with work that failed, and 2 with a command line that cannot be run. The tests
 * that need footage share one card, built once in initTestCase with two readable videos and four
 * files that are not videos, so a change to the card changes the messages expected in several
 * tests. Libraries are separate folders under the same temporary directory.
 */
#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "buildinfo/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

namespace {

// Ends in a newline so that startsWith covers the complete first line, not just a line that begins
// alike.
const QByteArray kUsageStart = "usage: tarnwick-cli group DIR\n";

// Drops empty parts, so "a\n\nb\n" gives two lines, a and b. A raw newline inside a printed file
// name would show up here as an extra line.
QStringList errorLines(const CliRun &r)
{
    return QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// How tarnwick-cli talks to the person at the terminal: its help, its version, what it says
// about a command line it cannot run, and about files it leaves out.
class TestCliUsage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The DCIM folder itself, which is why skipped files are expected as 100GOPRO/NAME in the
    // messages.
    QString m_card;

    // Only builds the path and creates nothing; importOfADayWithoutFootage relies on that when it
    // checks that the library does not exist.
    QString library(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_card = m_dir.filePath(QStringLiteral("card/DCIM"));
        // The 12th and the 14th leave the 13th as a gap, which importOfADayWithoutFootage asks
        // for.
        for (const char *day : {"2025-03-12T10:00:00.000Z", "2025-03-14T10:00:00.000Z"}) {
            VideoFixture fixture;
            fixture.creationTime =
                QDateTime::fromString(QString::fromLatin1(day), Qt::ISODateWithMs);
            // Characters 8 and 9 of the timestamp are the day, so "2025-03-12T…" becomes
            // GX010012.MP4.
            const QString name =
                QStringLiteral("GX0100%1.MP4").arg(QString::fromLatin1(day).mid(8, 2));
            QVERIFY_OK(makeVideo(m_card + QStringLiteral("/100GOPRO/") + name, fixture));
        }
        // Files with the footage's name that are not footage.
        QFile broken(m_card + QStringLiteral("/100GOPRO/GX010099.MP4"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Bytes that are no video, so the reason expected is "not readable as footage"; the file
        // below stays at zero bytes and gets "the file is empty".
        broken.write(QByteArray(4096, 'x'));
        broken.close();
        QFile empty(m_card + QStringLiteral("/100GOPRO/GX010098.MP4"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // A name that would end its line and start another, and one that moves the cursor.
        QFile named(m_card + QStringLiteral("/100GOPRO/GX01\n0097.MP4"));
        QVERIFY(named.open(QIODevice::WriteOnly));
        // This file and the next are closed, and what was written is flushed, when the slot
        // returns, before another test runs the program.
        named.write("not footage");
        // The hex escape ends at the bracket; a hex digit right after \x1b would be taken into it.
        QFile escape(m_card + QStringLiteral("/100GOPRO/GX01\x1b[2J0096.MP4"));
        QVERIFY(escape.open(QIODevice::WriteOnly));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("begins");
        const QByteArray version = "tarnwick-cli " + tarnwick::buildinfo::version().toUtf8() + "\n";
        QTest::newRow("help") << QStringList{"help"} << kUsageStart;
        QTest::newRow("--help") << QStringList{"--help"} << kUsageStart;
        QTest::newRow("-h") << QStringList{"-h"} << kUsageStart;
        QTest::newRow("--version") << QStringList{"--version"} << version;
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, begins);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(begins), r.out.constData());
        QVERIFY(r.err.isEmpty());
        // The expected text tells the two kinds of row apart: help starts with "usage: ", the
        // version with "tarnwick-cli ". Help is searched for words that must occur somewhere,
        // while the version line has to be the whole output. The else belongs to this if, as the
        // loop's body is a single macro statement.
        if (!begins.startsWith("tarnwick-cli "))
            for (const char *word :
                 {"group", "scan", "import", "list", "check", "--day", "--reference",
                  "--no-proxies", "--no-hilights", "--library", "--repair", "skipped NAME"})
                QVERIFY2(r.out.contains(word), word);
        else
            QCOMPARE(r.out, begins);
    }

    // A command's own help: its usage, what it does, only its own options, the exit statuses.
    void helpOfOneCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("usage");
        QTest::addColumn<QStringList>("options");
        // Compared byte for byte with the start of the output, line breaks and indents included.
        const QByteArray import =
            "usage: tarnwick-cli import DIR --day yyyy-MM-dd|clock-not-set [--reference] "
            "[--no-proxies]\n       [--no-hilights] [--no-colour-analysis] [--file-under "
            "modified|today]\n       [--library DIR]\n";
        const QStringList importOptions{"--day",         "--reference",          "--no-proxies",
                                        "--no-hilights", "--no-colour-analysis", "--file-under",
                                        "--library"};
        QTest::newRow("help import") << QStringList{"help", "import"} << import << importOptions;
        QTest::newRow("import --help")
            << QStringList{"import", "--help"} << import << importOptions;
        // Without -h this line would be a mistake for want of --day; asking for help comes first
        // and exits with 0.
        QTest::newRow("help beside a command")
            << QStringList{"import", "DIR", "-h"} << import << importOptions;
        QTest::newRow("help check") << QStringList{"help", "check"}
                                    << QByteArray("usage: tarnwick-cli check [--library DIR] "
                                                  "[--repair]\n")
                                    << QStringList{"--library", "--repair"};
        // An empty list means that none of the options tried in helpOfOneCommand may be listed.
        QTest::newRow("group -h") << QStringList{"group", "-h"}
                                  << QByteArray("usage: tarnwick-cli group DIR\n") << QStringList{};
    }
    void helpOfOneCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, usage);
        QFETCH(QStringList, options);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        QVERIFY2(r.out.startsWith(usage), r.out.constData());
        QVERIFY2(r.out.contains("Exit status: 0 success"), r.out.constData());
        // Checks both ways: an option the row names has to be listed, and one it leaves out must
        // not be. The newline and two spaces in front match only an entry of the option list, not
        // the usage above it. For "help check", --repair has to be found and --day must be
        // missing.
        for (const char *option : {"--day", "--reference", "--no-proxies", "--no-hilights",
                                   "--no-colour-analysis", "--library", "--repair"})
            QCOMPARE(r.out.contains(QByteArray(QByteArray("\n  ") + option)),
                     options.contains(QLatin1String(option)));
    }

    // Each mistake in one line that starts with the program's name, then the usage; status 2.
    void mistakesInTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "tarnwick-cli: no command given";
        QTest::newRow("unknown command")
            << QStringList{"copy", "DIR"} << "tarnwick-cli: unknown command “copy”";
        QTest::newRow("unknown option")
            << QStringList{"list", "--force"} << "tarnwick-cli: unknown option --force";
        // A known option, but of check, so the message differs from the one for --force, which no
        // command has.
        QTest::newRow("option of another command")
            << QStringList{"list", "--repair"} << "tarnwick-cli: list does not take --repair";
        // Right form but no such day, so it is called impossible; 14.3.2025 below fails on its
        // form and gets another message.
        QTest::newRow("impossible day") << QStringList{"import", "DIR", "--day", "2025-02-30"}
                                        << "tarnwick-cli: “2025-02-30” is an impossible date";
        QTest::newRow("month thirteen") << QStringList{"import", "DIR", "--day", "2025-13-01"}
                                        << "tarnwick-cli: “2025-13-01” is an impossible date";
        QTest::newRow("wrong form")
            << QStringList{"import", "DIR", "--day", "14.3.2025"}
            << "tarnwick-cli: “14.3.2025” is not a day of the form yyyy-MM-dd";
        QTest::newRow("no day") << QStringList{"import", "DIR"}
                                << "tarnwick-cli: import needs --day yyyy-MM-dd";
        QTest::newRow("day without value")
            << QStringList{"import", "DIR", "--day"} << "tarnwick-cli: missing value after '--day'";
        QTest::newRow("two folders")
            << QStringList{"group", "A", "B"} << "tarnwick-cli: group needs one folder";
        // Not answered with the general help: the unknown name is a mistake here just as it is
        // without "help".
        QTest::newRow("help of no command")
            << QStringList{"help", "copy"} << "tarnwick-cli: unknown command “copy”";
    }
    void mistakesInTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        const QStringList lines = errorLines(r);
        // value() gives an empty string past the end, so missing output fails the comparison
        // instead of reading out of range. The second line gets back the newline that splitting
        // removed, to match kUsageStart.
        QCOMPARE(lines.value(0), message);
        QCOMPARE(lines.value(1).toUtf8() + '\n', kUsageStart);
    }

    // A day without footage changes nothing and names the days there are.
    void importOfADayWithoutFootage()
    {
        const QString lib = library("untouched");
        const CliRun r = runCli({QStringLiteral("import"), m_card, QStringLiteral("--day"),
                                 QStringLiteral("2025-03-13"), QStringLiteral("--library"), lib});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        const QStringList lines = errorLines(r);
        // Only the last line is compared, as the card also holds files that are not footage and
        // may be reported before it. The empty folder below has none, so there the whole list is
        // compared.
        QCOMPARE(lines.last(),
                 QStringLiteral("tarnwick-cli: no footage was recorded on 2025-03-13 in “%1”; it "
                                "has footage from 2025-03-12, 2025-03-14")
                     .arg(m_card));
        // Not even the library's folder may appear. The second import uses the same path, so this
        // is checked again after it.
        QVERIFY(!QFileInfo::exists(lib));

        // A folder that exists but is empty: there are no days to offer, so the message ends
        // differently.
        const QString bare = m_dir.filePath(QStringLiteral("bare"));
        QVERIFY(QDir().mkpath(bare));
        const CliRun none =
            runCli({QStringLiteral("import"), bare, QStringLiteral("--day"),
                    QStringLiteral("2025-03-13"), QStringLiteral("--library"), lib});
        QCOMPARE(none.exitCode, 1);
        QCOMPARE(errorLines(none),
                 QStringList{QStringLiteral("tarnwick-cli: no footage was recorded on 2025-03-13 "
                                            "in “%1”; it holds no readable footage at all")
                                 .arg(bare)});
        QVERIFY(!QFileInfo::exists(lib));
    }

    // A file with a camera's name that is not footage: one line each, by name and reason,
    // with control characters in the name escaped, wherever the footage is read; the rest
    // goes on.
    void filesThatAreNotFootageAreNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("group") << QStringList{"group", "CARD"};
        QTest::newRow("scan") << QStringList{"scan", "CARD"};
        QTest::newRow("import") << QStringList{"import", "CARD", "--day", "2025-03-14"};
    }
    void filesThatAreNotFootageAreNamed()
    {
        QFETCH(QStringList, arguments);
        // CARD stands for the card's path, which is not known by name in the data function; each
        // row has to keep it at index 1.
        arguments.replace(1, m_card);
        if (arguments.first() == QLatin1String("import"))
            arguments << QStringLiteral("--library") << library("imported");
        const CliRun r = runCli(arguments);
        // Four unreadable files do not make the run a failure, and standard output still has to
        // parse as JSON.
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(!r.json().isNull());
        // The order is by the raw name, not the escaped one: after GX01 come newline (0x0A),
        // escape (0x1B) and then the digit 0 (0x30). Import reports all four as well, although it
        // takes only one day.
        QCOMPARE(errorLines(r),
                 (QStringList{QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX01\\x0A0097.MP4: "
                                             "not readable as footage"),
                              QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX01\\x1B[2J0096.MP4: "
                                             "the file is empty"),
                              QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX010098.MP4: the "
                                             "file is empty"),
                              QStringLiteral("tarnwick-cli: skipped 100GOPRO/GX010099.MP4: not "
                                             "readable as footage")}));
        // Nothing of FFmpeg's own wording around it.
        QVERIFY2(!r.err.contains("[mov,mp4") && !r.err.contains("FFmpeg"), r.err.constData());
    }

    // The manual page: every option the help names, the exit statuses, the files, the
    // environment.
    void manualPageNamesEveryOption()
    {
        // Found from the source directory that the build passes in, so the page tested is the one
        // in the source tree, not an installed one.
        QFile page(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../packaging/tarnwick-cli.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray text = page.readAll();
        for (const char *section :
             {".SH EXIT STATUS", ".SH FILES", ".SH ENVIRONMENT", ".SH OPTIONS"})
            QVERIFY2(text.contains(section), section);
        const CliRun help = runCli({QStringLiteral("help")});
        QCOMPARE(help.exitCode, 0);
        static const QRegularExpression option(QStringLiteral("--[a-z-]+"));
        int options = 0;
        for (const QRegularExpressionMatch &m : option.globalMatch(QString::fromUtf8(help.out))) {
            ++options;
            // The page writes each hyphen as \-, so --no-proxies is searched for as
            // \-\-no\-proxies. The check runs from help to page only; an option found in the page
            // alone goes unnoticed.
            QByteArray roff = m.captured().toUtf8().replace("-", "\\-");
            QVERIFY2(text.contains(roff), roff.constData());
        }
        // Without this, a help text in which the pattern finds nothing would pass with no option
        // compared.
        QVERIFY(options > 0);
    }

    // Failures of the work itself carry the program's name too, without the usage.
    void failuresOfTheWorkStartWithTheName()
    {
        // This folder is never created. The command line itself is well formed, hence status 1 and
        // not 2.
        const CliRun r = runCli({QStringLiteral("group"), m_dir.filePath(QStringLiteral("none"))});
        QCOMPARE(r.exitCode, 1);
        // Comparing the whole list makes a usage line after the message a failure.
        QCOMPARE(errorLines(r), QStringList{QStringLiteral("tarnwick-cli: “%1” is not a folder")
                                                .arg(m_dir.filePath(QStringLiteral("none")))});
    }
};

// Runs without a GUI application, so no display is needed. The include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"
