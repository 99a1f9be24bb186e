#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sqlite3.h>

namespace {

const QString kApp = QStringLiteral(TW_BINARY_DIR "/src/shell/tarnwick");

// What the QML engine logs about a screen it could not build as written: a script error
// leaves a window without its size or its text.
bool hasQmlWarning(const QByteArray &log)
{
    static const QRegularExpression warning(
        QStringLiteral(R"(\.qml:\d+|ReferenceError|TypeError|Binding loop)"));
    return warning.match(QString::fromUtf8(log)).hasMatch();
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The application binary as a user starts it, with a home folder of its own.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString library() const { return m_home.filePath(QStringLiteral("Videos/Tarnwick")); }
    QString store() const { return library() + QStringLiteral("/metadata.sqlite"); }

    void start(QProcess &app)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   m_home.filePath(QStringLiteral(".local/share")));
        env.remove(QStringLiteral("XDG_VIDEOS_DIR"));
        app.setProcessEnvironment(env);
        app.start(kApp, {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
    }

private Q_SLOTS:
    void init() { QDir(m_home.filePath(QStringLiteral("Videos"))).removeRecursively(); }

    void firstStartCreatesTheLibraryAndKeepsRunning()
    {
        QProcess app;
        start(app);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(store()), 10000);
        // Still up once the window is there: nothing made it give up.
        QTest::qWait(1500);
        QCOMPARE(app.state(), QProcess::Running);
        QCOMPARE(QDir(library()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        ::kill(app.processId(), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The window was built before the event loop took the signal: its log is complete.
        const QByteArray log = app.readAllStandardError();
        QVERIFY2(!hasQmlWarning(log), log.constData());
    }

    void refusesADamagedStoreAndLeavesItUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged") << QByteArray(4096, 'x') << "file is not a database";
        QTest::newRow("newer version") << QByteArray() << "newer version of Tarnwick";
    }
    void refusesADamagedStoreAndLeavesItUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QDir().mkpath(library());
        if (!content.isEmpty()) {
            QFile f(store());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else {
            // A library from a later version of the application.
            sqlite3 *db = nullptr;
            sqlite3_open(store().toUtf8().constData(), &db);
            sqlite3_exec(db,
                         "CREATE TABLE Metadata(key TEXT PRIMARY KEY, value TEXT);"
                         "INSERT INTO Metadata VALUES ('schemaVersion', '2.1.0');"
                         "PRAGMA application_id = 1415007819;",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const QByteArray before = digest(store());

        QProcess app;
        start(app);
        QByteArray stderrText;
        QTRY_VERIFY_WITH_TIMEOUT(
            (stderrText += app.readAllStandardError()).contains(reason.toUtf8()), 10000);
        QVERIFY(stderrText.contains(store().toUtf8()));
        // The message window waits for the user; ending it still reports the failure.
        ::kill(app.processId(), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(digest(store()), before);
        // The message window was built as written (tst_storefailurewindow looks at it drawn).
        stderrText += app.readAllStandardError();
        QVERIFY2(!hasQmlWarning(stderrText), stderrText.constData());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
