#include "LoggingFixtures.h"
#include "ResultChecks.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

namespace {

QString cliPath()
{
    return QStringLiteral(TW_BINARY_DIR "/src/cli/tarnwick-cli");
}

} // namespace

// What FFmpeg says while the command line inspects a folder holding a broken recording
// beside a good one: nothing at the default logging, and its message once, naming the file,
// in the media category when that category's debug messages are on.
class TestInspectionLogging : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_broken;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_broken = m_dir.filePath(QStringLiteral("broken.mp4"));
        QVERIFY_OK(makeTruncatedMp4(m_broken));
        QVERIFY_OK(makeVideo(m_dir.filePath(QStringLiteral("good.mp4")), VideoFixture{}));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("group") << QStringLiteral("group");
        QTest::newRow("scan") << QStringLiteral("scan");
    }

    void commands()
    {
        QFETCH(QString, command);
        const QStringList arguments{command, m_dir.path()};

        // The command line names the file it leaves out in a line of its own.
        const QString skipped =
            QStringLiteral("tarnwick-cli: skipped broken.mp4: not readable as footage");
        const ChildRun quiet = runChild(cliPath(), arguments);
        QCOMPARE(quiet.exitCode, 0);
        if (command == QLatin1String("group"))
            QVERIFY2(quiet.out.contains("good.mp4"), quiet.out.constData());
        QCOMPARE(quiet.errLines, QStringList{skipped});

        const ChildRun debug =
            runChild(cliPath(), arguments, QStringLiteral("tarnwick.media.debug=true"));
        QCOMPARE(debug.exitCode, 0);
        QCOMPARE(foreignLines(debug.errLines), QStringList{skipped});
        QVERIFY2(linesWithAddresses(debug.errLines).isEmpty(), qPrintable(joined(debug.errLines)));
        const QStringList reports = linesContaining(debug.errLines, kNoMovieHeader);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith(kMediaLinePrefix + m_broken + QStringLiteral(": ")),
                 qPrintable(reports.first()));
    }
};

QTEST_GUILESS_MAIN(TestInspectionLogging)
#include "tst_inspectionlogging.moc"
