#include "LibraryChecks.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QByteArray kWaitingLine =
    QByteArrayLiteral("waiting for another import into this library…\n");

// A pipe that is already full: a process given its write end as standard error stops at its
// first message, until the reader drains it.
class FullPipe {
public:
    FullPipe()
    {
        if (::pipe2(m_fd, O_CLOEXEC) != 0)
            return;
        const int size =
            ::fcntl(m_fd[1], F_SETPIPE_SZ, 4096) > 0 ? ::fcntl(m_fd[1], F_GETPIPE_SZ) : -1;
        // Written blocking (the flag would be shared with the child): exactly the capacity.
        m_ok =
            size > 0 && ::write(m_fd[1], QByteArray(size, '.').constData(), size_t(size)) == size;
    }
    ~FullPipe()
    {
        closeWriteEnd();
        if (m_fd[0] >= 0)
            ::close(m_fd[0]);
    }
    bool isReady() const { return m_ok; }
    int writeEnd() const { return m_fd[1]; }
    void closeWriteEnd()
    {
        if (m_fd[1] >= 0)
            ::close(m_fd[1]);
        m_fd[1] = -1;
    }
    // Everything readable now, without waiting.
    QByteArray drain()
    {
        ::fcntl(m_fd[0], F_SETFL, ::fcntl(m_fd[0], F_GETFL) | O_NONBLOCK);
        QByteArray all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd[0], buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    int m_fd[2] = {-1, -1};
    bool m_ok = false;
};

} // namespace

// Pairs of command-line imports of two days into one library, the second started while the
// first has the library: the second says that it waits, runs when the first is done, and
// both sessions end up whole in a sound store.
class TestConcurrentImports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QDate m_firstDay{2025, 1, 1};

    QString card(int day) const { return m_dir.filePath(QStringLiteral("cards/%1").arg(day)); }
    QDate dayOf(int day) const { return m_firstDay.addDays(day); }

    // The first import stops inside its run, holding the library, at the note about the
    // unfinished copy planted for it; the second starts then.
    void importPair(const QString &library, int dayA, int dayB)
    {
        plantTemporaryFile(library + QStringLiteral("/2000-01-01"));
        FullPipe pipe;
        QVERIFY(pipe.isReady());
        QProcess a;
        QProcessEnvironment env = cliEnvironment(QStringLiteral("UTC"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.import.info=true"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        a.setProcessEnvironment(env);
        const int stderrFd = pipe.writeEnd();
        a.setChildProcessModifier([stderrFd] { ::dup2(stderrFd, STDERR_FILENO); });
        a.start(cliPath(), importArguments(card(dayA), dayOf(dayA), library));
        QVERIFY(a.waitForStarted());
        pipe.closeWriteEnd();
        const QByteArray owner = ownerText("import", a.processId());
        QTRY_COMPARE_WITH_TIMEOUT(lockText(library), owner, 60000);

        QProcess b;
        b.setProcessEnvironment(cliEnvironment(QStringLiteral("UTC")));
        b.start(cliPath(), importArguments(card(dayB), dayOf(dayB), library));
        QVERIFY(b.waitForStarted());
        QByteArray bErr;
        QTRY_VERIFY_WITH_TIMEOUT((bErr += b.readAllStandardError()).contains(kWaitingLine), 60000);
        // Still the first one's, and the second has not written its session.
        QCOMPARE(lockText(library), owner);
        QVERIFY(!QFileInfo::exists(library + QLatin1Char('/') + dayOf(dayB).toString(Qt::ISODate)));

        QByteArray aErr;
        QTRY_VERIFY_WITH_TIMEOUT((aErr += pipe.drain(), a.state() == QProcess::NotRunning), 120000);
        aErr += pipe.drain();
        QVERIFY(b.state() == QProcess::NotRunning || b.waitForFinished(120000));
        bErr += b.readAllStandardError();
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QVERIFY2(a.exitCode() == 0, aErr.constData());
        QVERIFY2(!aErr.contains("waiting"), aErr.constData());
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QVERIFY2(b.exitCode() == 0, bErr.constData());
        // One line, the waiting one.
        QCOMPARE(bErr, kWaitingLine);
        QVERIFY(a.readAllStandardOutput().contains("\"importedClipCount\":1"));
        QVERIFY(b.readAllStandardOutput().contains("\"importedClipCount\":1"));
    }

    void checkLibrary(const QString &library, const QStringList &sessions)
    {
        const LibraryContents c = libraryContents(library);
        QCOMPARE(c.openError, QString());
        QStringList expected = sessions;
        expected.sort();
        QCOMPARE(c.sessions, expected);
        QCOMPARE(c.segments, sessions.size());
        QCOMPARE(c.rowsWithoutFile, QStringList());
        QCOMPARE(c.filesWithoutRow, QStringList());
        QCOMPARE(c.temporary, QStringList());
        QCOMPARE(integrityCheck(ProjectStore::storePath(library)), QStringLiteral("ok"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        QString error;
        for (int day = 0; day < 60; ++day)
            QVERIFY2(makeDayCard(card(day), dayOf(day), &error), qPrintable(error));
    }

    void pairsIntoOneLibrary()
    {
        const QString library = m_dir.filePath(QStringLiteral("one"));
        QStringList sessions;
        for (int pair = 0; pair < 30; ++pair) {
            importPair(library, 2 * pair, 2 * pair + 1);
            if (QTest::currentTestFailed())
                return;
            sessions << dayOf(2 * pair).toString(Qt::ISODate)
                     << dayOf(2 * pair + 1).toString(Qt::ISODate);
        }
        checkLibrary(library, sessions);
    }

    // No store yet: the first import creates it while the second waits.
    void pairsIntoFreshLibraries()
    {
        for (int pair = 0; pair < 10; ++pair) {
            const QString library = m_dir.filePath(QStringLiteral("fresh%1").arg(pair));
            importPair(library, 2 * pair, 2 * pair + 1);
            if (QTest::currentTestFailed())
                return;
            checkLibrary(library, {dayOf(2 * pair).toString(Qt::ISODate),
                                   dayOf(2 * pair + 1).toString(Qt::ISODate)});
        }
    }
};

QTEST_GUILESS_MAIN(TestConcurrentImports)
#include "tst_concurrentimports.moc"
