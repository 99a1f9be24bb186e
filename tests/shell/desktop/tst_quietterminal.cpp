/*
 * Runs the built programs as a user would from a terminal and checks that they leave the error
 * output quiet. The single test makes a small footage tree, imports it with the command line tool,
 * opens the resulting library in the application, starts the application a second time and then
 * ends the first with SIGTERM. All processes get the same private home and runtime directories,
 * and the application starts share one library. The first process's error output is read only
 * after it has ended, so messages from startup to shutdown are judged together.
 */
#include "FootageTree.h"
#include "ResultChecks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>

using namespace tarnwick::test;

namespace {

const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");
const QString kCli = QStringLiteral(TW_BINARY_DIR "/src/cli/tarnwick-cli");

// Empty parts are dropped, so one message with its closing line break counts as one line and not
// two.
QStringList linesOf(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The application as started from a terminal, with the default logging: a library with an
// imported session opened, its window brought forward by a second start, and quit. Nothing
// but a missing sound device may be told.
class TestQuietTerminal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A directory of its own, because Qt also warns when the runtime directory is open to other
    // users; QTemporaryDir creates it for the owner alone.
    QTemporaryDir m_runtime;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   m_dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local")));
        // As a desktop session has it (Qt says so when it is missing).
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Each of these could add, hide or reshape messages, or hand over a foreign startup id.
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN",
                                 "QT_DEBUG_PLUGINS", "DESKTOP_STARTUP_ID"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

private Q_SLOTS:
    void aSessionOfUsePrintsAtMostTheMissingSoundDevice()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is in scripts/packages.txt");
        const QString footage = m_dir.filePath(QStringLiteral("card"));
        const QString library = m_dir.filePath(QStringLiteral("library"));
        FootageFile clip{QStringLiteral("DCIM/100GOPRO/GX010001.MP4"),
                         QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC), 2.0, true};
        QVERIFY_OK(makeFootageTree(footage, {clip}));
        // The day is passed in local time although the clip is stamped in UTC: noon on 14 March is
        // already 15 March at UTC+13. The import must finish before the application opens the
        // library.
        QProcess import;
        import.setProcessEnvironment(environment());
        import.start(kCli, {QStringLiteral("import"), footage, QStringLiteral("--day"),
                            clip.creationTime.toLocalTime().date().toString(Qt::ISODate),
                            QStringLiteral("--library"), library});
        QVERIFY(import.waitForFinished(120000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());

        QProcess app;
        app.setProcessEnvironment(environment());
        app.start(kApp, {QStringLiteral("--library"), library});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"),
                      QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(app.processId())});
        // With --sync the search returns once a window is visible, so the second start finds the
        // first one already showing.
        QVERIFY(search.waitForFinished(60000));
        QCOMPARE(search.exitCode(), 0);

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(kApp, {QStringLiteral("--library"), library});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
        // The limit is one line in all, and that line must mention sound or audio; a second line
        // fails even if it does too.
        const QStringList lines = linesOf(app.readAllStandardError());
        QVERIFY2(lines.size() <= 1, qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString &line : lines)
            QVERIFY2(line.contains(QLatin1String("sound"), Qt::CaseInsensitive) ||
                         line.contains(QLatin1String("audio"), Qt::CaseInsensitive),
                     qPrintable(line));
    }
};

QTEST_MAIN(TestQuietTerminal)
#include "tst_quietterminal.moc"
