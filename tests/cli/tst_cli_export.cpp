// tarnwick-cli export: films of a real library's session, progress on standard error, the
// films written as JSON, and the statuses of the other commands.

#include "CliRunner.h"
#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "ResultChecks.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

// The export slots share the one library built in initTestCase, so an export must leave it as it
// found it. Those that expect films, or a failure after the arguments were accepted, write to a
// temporary directory of their own, which lets them compare its whole content.
class TestCliExport : public QObject {
    Q_OBJECT

    std::unique_ptr<OneSessionLibrary> m_library;
    // Lives as long as the test object, so the source films passed to addClip stay on disk while
    // the slots run.
    QTemporaryDir m_footage;

    // The library option comes first and the caller's arguments follow it, so callers give only
    // what belongs to export.
    CliRun exportWith(const QStringList &arguments) const
    {
        return runCli(QStringList{"export", "--library", m_library->root()} + arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        VideoFixture fixture;
        fixture.seconds = 2.0;
        fixture.width = 320;
        fixture.height = 180;
        for (const char *name : {"ann.mp4", "ben.mp4"})
            QVERIFY_OK(makeVideo(m_footage.filePath(name), fixture));
        m_library->addClip("Descent", "Ann", {m_footage.filePath("ann.mp4")}, 0.5, 1.5, 2,
                           {{1.0, "Fin kick"}});
        // The slash cannot stand in a file name. The film is expected as "Ben_Lee", which
        // everyStudentByDefault checks in both the JSON and the folder.
        m_library->addClip("Buoyancy", "Ben/Lee", {m_footage.filePath("ben.mp4")}, 0.0, 1.0, 2);
        // The commands run in another process, so the clips have to be saved before the first one
        // starts.
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
    }

    void everyStudentByDefault()
    {
        QTemporaryDir out;
        // Taken before the export and compared afterwards, to show that exporting does not change
        // the store.
        const QByteArray store = m_library->storeDigest();
        const CliRun r = exportWith({"--day", "2025-03-14", "--out", out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + " " + r.err));
        const QJsonArray files = r.json().array();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].toObject().value("student").toString(), QStringLiteral("Ann"));
        QCOMPARE(files[0].toObject().value("path").toString(), out.filePath("2025-03-14 Ann.mp4"));
        QCOMPARE(files[1].toObject().value("path").toString(),
                 out.filePath("2025-03-14 Ben_Lee.mp4"));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // fail this. It has to come before the frame below is written to the same folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"2025-03-14 Ann.mp4", "2025-03-14 Ben_Lee.mp4"}));
        QCOMPARE(m_library->storeDigest(), store);

        // The card is drawn without a display: white text on black in the middle of the frame.
        const QString frame = out.filePath("card.gray");
        QString output;
        // Takes one frame at second 1.0 as raw gray: one byte per pixel, row after row, with no
        // header. Pixel (x, y) is therefore at y * 320 + x.
        QCOMPARE(runProgram("ffmpeg",
                            {"-hide_banner", "-loglevel", "error", "-y", "-ss", "1.0", "-i",
                             out.filePath("2025-03-14 Ann.mp4"), "-frames:v", "1", "-f", "rawvideo",
                             "-pix_fmt", "gray", frame},
                            &output),
                 0);
        QFile card(frame);
        QVERIFY(card.open(QIODevice::ReadOnly));
        const QByteArray pixels = card.readAll();
        card.remove();
        // 57600 bytes, which also shows that the film kept the 320 by 180 of its source when no
        // --height was given.
        QCOMPARE(pixels.size(), 320 * 180);
        int bright = 0;
        // Counts bright pixels in the middle, 100 rows of 280 columns. The cast matters where char
        // is signed: a white 255 would read as -1 and not count as brighter than 128.
        for (int y = 40; y < 140; ++y)
            for (int x = 20; x < 300; ++x)
                bright += quint8(pixels[y * 320 + x]) > 128;
        QVERIFY2(bright > 40, qPrintable(QString::number(bright)));
        // A pixel near the corner, at offset 1605, must be fully black, so a frame that is bright
        // all over does not pass as text.
        QCOMPARE(quint8(pixels[5 * 320 + 5]), quint8(0));

        // Not a terminal: a line per percent, rising to 100 for each film.
        static const QRegularExpression line(QStringLiteral("^2025-03-14 Ann: (\\d+)%$"));
        // Only Ann's lines match. Those for the other film are skipped, as its percentages start
        // again from the beginning and would break the sorted order.
        QList<int> percents;
        for (const QString &l : QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts)) {
            const auto m = line.match(l);
            if (m.hasMatch())
                percents << m.captured(1).toInt();
        }
        QVERIFY2(percents.size() >= 10, r.err.constData());
        // Equal neighbours pass, a step back does not. The size check above also ensures that
        // last() has an element to return.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(percents.last(), 100);
        QVERIFY(r.err.contains("2025-03-14 Ben_Lee: 100%"));
    }

    void chosenStudentAndWholeSession()
    {
        QTemporaryDir out;
        // The chosen student and the whole session add up: Ann's film comes first and the
        // session's second. The latter holds 2 clips, so Ben's is in it although only Ann was
        // named.
        const CliRun r = exportWith({"--day", "2025-03-14", "--student", "Ann", "--whole-session",
                                     "--height", "720", "--out", out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + " " + r.err));
        const QJsonArray files = r.json().array();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[1].toObject().value("wholeSession").toBool(), true);
        QCOMPARE(files[1].toObject().value("clips").toInt(), 2);
        QVERIFY(QFile::exists(out.filePath("2025-03-14 Whole Session.mp4")));
    }

    // OUT stands for a folder that exists only once failuresAreNamed runs, as each row gets a
    // fresh one.
    void failuresAreNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown student")
            << QStringList{"--day", "2025-03-14", "--student", "Nobody", "--out", "OUT"}
            << QByteArray("tarnwick-cli: No clip of “Nobody” on 2025-03-14");
        QTest::newRow("no session")
            << QStringList{"--day", "2025-03-15", "--out", "OUT"}
            << QByteArray("tarnwick-cli: There is no session on 2025-03-15.");
        QTest::newRow("no folder") << QStringList{"--day", "2025-03-14", "--out", "OUT/missing"}
                                   << QByteArray("is not a folder");
    }
    void failuresAreNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir out;
        // Replaces inside each string, so "OUT/missing" becomes a path below the new folder. The
        // match is case-sensitive, which leaves the option "--out" alone.
        arguments.replaceInStrings("OUT", out.path());
        const CliRun r = exportWith(arguments);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // A failed export may leave no file behind, hidden ones included.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // These are refused for how the command line is written, hence status 2 where failuresAreNamed
    // expects 1. Rows that are not about --out give an existing folder, so it is not the cause of
    // the refusal.
    void mistakesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no day") << QStringList{"--out", "/tmp"} << QByteArray("needs --day");
        QTest::newRow("no out") << QStringList{"--day", "2025-03-14"}
                                << QByteArray("needs --out DIR");
        QTest::newRow("bad height")
            << QStringList{"--day", "2025-03-14", "--out", "/tmp", "--height", "12"}
            << QByteArray("--height takes");
        // An empty name must be refused, not treated as if --student had been left out and every
        // student were wanted.
        QTest::newRow("empty student")
            << QStringList{"--day", "2025-03-14", "--out", "/tmp", "--student", ""}
            << QByteArray("--student needs a name");
        QTest::newRow("a folder") << QStringList{"DIR", "--day", "2025-03-14", "--out", "/tmp"}
                                  << QByteArray("export takes no folder");
    }
    void mistakesAreUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        const CliRun r = exportWith(arguments);
        QCOMPARE(r.exitCode, 2);
        // The messages in the rows are fragments, so the program's prefix is checked separately.
        QVERIFY2(r.err.startsWith("tarnwick-cli: ") && r.err.contains(message), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }

    // A library folder named "export" is an option's value, not the export command.
    void anOptionsValueIsNotTheCommand()
    {
        // Status 1 with this message shows that list ran and looked for a library in "export". Had
        // export been taken as the command, the missing --day would have given status 2.
        const CliRun r = runCli({"--library", "export", "list"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("tarnwick-cli: There is no library in"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
