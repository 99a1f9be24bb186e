/*
 * Starts the built application as a real process in a throwaway home directory and checks from
 * outside, with xprop and xdotool, how it presents itself to an X desktop. initTestCase launches
 * the process, waits for its log to report the library and finds the id of its window; the two
 * tests then share that process, its collected log and that window id. One compares the window's
 * WM_CLASS with the packaged desktop file, the other starts the program again and watches what the
 * first process does with the startup id. cleanupTestCase ends the process with SIGTERM.
 */
#include "buildinfo/BuildInfo.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");

struct Run {
    // Stays at -1 when the program could not start, crashed or timed out, so a caller that
    // compares it with 0 fails without a separate check.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// One property of an X window as xprop writes it: the text after "= ".
QString windowProperty(const QString &window, const QString &name)
{
    const Run prop = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
    const QString text = QString::fromUtf8(prop.out).trimmed();
    // xprop answers with a line such as WM_CLASS(STRING) = "a", "b", of which everything from the
    // first quote on is kept. A property the window lacks gives no " = " and so an empty string.
    const qsizetype at = text.indexOf(QLatin1String(" = "));
    return at < 0 ? QString() : text.mid(at + 3);
}

QString desktopFileValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The first matching line wins, whatever group it stands in. The equals sign keeps a key from
    // matching a longer one; for StartupWMClass, 14 characters, the value starts at index 15.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key.toUtf8() + '=')))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

} // namespace

// The launcher's entry and the running window: the desktop file names the window's class, and
// a second start hands its startup id to the window it brings forward.
class TestLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_first;
    // Collects everything read so far, because readAllStandardError empties the buffer and a
    // message may arrive in pieces.
    QByteArray m_log;
    QString m_window;

    QProcessEnvironment environment() const
    {
        // The system environment stays the base, so the display and the search path are kept while
        // the user's own files are not touched.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   m_home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.shell.debug=true"));
        // An id inherited from the shell that runs the tests must not be mistaken for one a test
        // hands over.
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        return env;
    }
    QStringList arguments() const
    {
        return {QStringLiteral("--library"), m_home.filePath(QStringLiteral("library"))};
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"xprop", "xdotool", "desktop-file-validate"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("x11-utils, xdotool and desktop-file-utils are in scripts/packages.txt");
        m_first.setProcessEnvironment(environment());
        m_first.start(kApp, arguments());
        QVERIFY2(m_first.waitForStarted(), qPrintable(m_first.errorString()));
        // Ends early when the process dies, so the check below reports its log instead of waiting
        // out the minute.
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_log += m_first.readAllStandardError()).contains("showing the library") ||
                m_first.state() != QProcess::Running,
            60000);
        QVERIFY2(m_log.contains("showing the library"), m_log.constData());
        // The shown window of that process (Qt's hidden leader window is left out).
        const Run search = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--sync"),
                                QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(m_first.processId())});
        QCOMPARE(search.exitCode, 0);
        m_window = QString::fromUtf8(search.out).split(QLatin1Char('\n')).value(0).trimmed();
        QVERIFY(!m_window.isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_first.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_first.processId()), SIGTERM);
        // SIGTERM has to lead to an ordinary exit with code 0, not to death by the signal.
        QVERIFY(m_first.waitForFinished(30000));
        QCOMPARE(m_first.exitCode(), 0);
    }

    // Docks that tie windows to launchers by class find this window's entry.
    void theDesktopFileNamesTheWindowsClass()
    {
        const QString file = QStringLiteral(TW_BINARY_DIR "/packaging/%1.desktop")
                                 .arg(tarnwick::buildinfo::applicationId());
        const Run validate = run(QStringLiteral("desktop-file-validate"), {file});
        QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(),
                 QByteArray(validate.out + validate.err).constData());
        const QString wmClass = desktopFileValue(file, QStringLiteral("StartupWMClass"));
        QVERIFY(!wmClass.isEmpty());

        // WM_CLASS holds the instance and then the class, which StartupWMClass names.
        static const QRegularExpression pair(QStringLiteral(R"re(^"([^"]*)", "([^"]*)"$)re"));
        const QString property = windowProperty(m_window, QStringLiteral("WM_CLASS"));
        const QRegularExpressionMatch match = pair.match(property);
        QVERIFY2(match.hasMatch(), qPrintable(property));
        QCOMPARE(match.captured(2), wmClass);
        // With StartupWMClass=Tarnwick the property would have to read "tarnwick", "Tarnwick": the
        // instance is the class in lower case.
        QCOMPARE(match.captured(1), wmClass.toLower());
    }

    void aSecondStartHandsItsStartupIdToTheWindow()
    {
        const QByteArray startupId = "launcher-77-host-tarnwick-1_TIME4242";
        QProcess second;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(startupId));
        second.setProcessEnvironment(env);
        second.start(kApp, arguments());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("its window was brought forward"),
                 "the second start did not reach the first");

        QTRY_VERIFY_WITH_TIMEOUT(
            (m_log += m_first.readAllStandardError())
                .contains(QByteArray("brought the window forward with the token " + startupId)),
            30000);
        // xprop prints a text property in quotes, so the expected value is quoted too. It is
        // polled because the property may change only after the log line was written.
        QTRY_COMPARE_WITH_TIMEOUT(windowProperty(m_window, QStringLiteral("_NET_STARTUP_ID")),
                                  QString::fromLatin1('"' + startupId + '"'), 30000);
        QCOMPARE(m_first.state(), QProcess::Running);
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
