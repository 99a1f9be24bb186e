/*
 * Checks the library lock against a second, real process. A helper forks a child that takes the
 * lock and reports over a pipe whether it got it, then waits until it is told to let go or is
 * killed. The tests look at the outcome from three sides: the lock handle, the holder or error
 * returned with it, and the text in the lock file. A busy library yields a holder and no error,
 * whereas an unusable lock path yields an error and no holder.
 */
#include "model/LibraryLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// Reads the file without taking the lock, so it works while another process holds it. A file that
// can't be opened gives the same empty result as an empty one.
QByteArray lockText(const QString &library)
{
    QFile f(LibraryLock::lockPath(library));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another process that takes the library as the given kind and keeps it until it is killed
// or told to let go (a byte on its pipe).
class Owner {
public:
    // Returns only after the child has tried to take the lock, so holds() is settled from then on.
    // If a pipe can't be made, no child is started and holds() stays false.
    Owner(const QString &library, LibraryLock::Kind kind)
    {
        // One pipe for each direction: ready carries the child's answer to the parent, release the
        // parent's byte to the child.
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Taken after the fork, so the lock and the process id written with it are the child's
            // own.
            LibraryLock::Attempt a = LibraryLock::tryAcquire(library, kind);
            const char held = a.lock.isHeld() ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            // Waits for the byte from letGo(). It would also end if the parent closed its end,
            // which works because the child has closed its own copy of the write end.
            char c;
            (void)!::read(release[0], &c, 1);
            // Released by hand because _exit() runs no destructors. _exit() is used so that the
            // child doesn't run the exit handlers or flush the output buffers it inherited from
            // the test program.
            a.lock.release();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char held = 'n';
        // Blocks until the answer arrives. The parent has closed its own write end, so a child
        // that dies early makes read() return 0 instead of hanging, and that counts as not
        // holding.
        m_holds = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~Owner()
    {
        // The check matters: m_pid is -1 after a failed fork and after letGo() or kill(), and
        // ::kill(-1, SIGKILL) would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_release >= 0)
            ::close(m_release);
    }
    bool holds() const { return m_holds; }
    qint64 pid() const { return m_pid; }
    // Lets go and ends; true when it exited normally.
    bool letGo()
    {
        (void)!::write(m_release, "x", 1);
        int status = 0;
        // Waiting for the exit means the release is complete before the caller looks at the lock
        // again.
        const bool ok = ::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status);
        m_pid = -1;
        return ok;
    }
    // SIGKILL can't be caught, so the child never reaches its own release. WIFSIGNALED confirms
    // that it died that way and had not exited before.
    bool kill()
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool ok = ::waitpid(m_pid, &status, 0) == m_pid && WIFSIGNALED(status);
        m_pid = -1;
        return ok;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

} // namespace

// The library lock between processes: who has it, and that it is free again after its owner
// let go or died.
class TestLibraryLock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_library;

private Q_SLOTS:
    // Neither the folder nor its parent exists yet. Tests that need the folder beforehand have to
    // make it themselves.
    void init() { m_library = m_dir.filePath(QStringLiteral("library%1/Tarnwick").arg(++m_case)); }

    void ownerIsNamedWhileItHoldsTheLibrary_data()
    {
        QTest::addColumn<LibraryLock::Kind>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("application") << LibraryLock::Kind::Application << QByteArray("application");
        QTest::newRow("import") << LibraryLock::Kind::Import << QByteArray("import");
    }
    void ownerIsNamedWhileItHoldsTheLibrary()
    {
        QFETCH(LibraryLock::Kind, kind);
        QFETCH(QByteArray, name);
        Owner owner(m_library, kind);
        QVERIFY(owner.holds());
        // The library folder did not exist: taking the lock made it.
        QCOMPARE(lockText(m_library), name + ' ' + QByteArray::number(owner.pid()) + '\n');

        // Both kinds are tried against either owner: the lock is exclusive whatever the kinds are,
        // so an import also keeps out another import.
        for (LibraryLock::Kind mine : {LibraryLock::Kind::Application, LibraryLock::Kind::Import}) {
            LibraryLock::Attempt a = LibraryLock::tryAcquire(m_library, mine);
            QVERIFY(!a.lock.isHeld());
            QCOMPARE(a.error, QString());
            QVERIFY(a.holder.has_value());
            QCOMPARE(a.holder->kind, kind);
            QCOMPARE(a.holder->processId, owner.pid());
        }

        QVERIFY(owner.letGo());
        // A clean release leaves no owner named.
        QCOMPARE(lockText(m_library), QByteArray());
        // The same path can be taken again at once, and the text now names this process instead of
        // the child.
        LibraryLock::Attempt a = LibraryLock::tryAcquire(m_library, LibraryLock::Kind::Import);
        QVERIFY(a.lock.isHeld());
        QCOMPARE(lockText(m_library), "import " + QByteArray::number(qint64(::getpid())) + '\n');
    }

    // The kernel lets go of a killed owner's lock; the text it left names nobody who holds it.
    void killedOwnerFreesTheLibrary()
    {
        Owner owner(m_library, LibraryLock::Kind::Application);
        QVERIFY(owner.holds());
        // Kept before kill(), which sets the owner's process id to -1.
        const qint64 pid = owner.pid();
        QVERIFY(owner.kill());
        QCOMPARE(lockText(m_library), "application " + QByteArray::number(pid) + '\n');
        LibraryLock::Attempt a = LibraryLock::tryAcquire(m_library, LibraryLock::Kind::Application);
        QVERIFY(a.lock.isHeld());
        // The file still named the dead process just before this attempt, so a holder is reported
        // only when the lock is really taken and not from the text alone.
        QVERIFY(!a.holder);
        // Blocking acquisition of a free library does not wait.
        a.lock.release();
        const Result<LibraryLock> again =
            LibraryLock::acquire(m_library, LibraryLock::Kind::Import);
        QVERIFY2(again.ok() && again->isHeld(), qPrintable(again.error()));
    }

    // Whatever stands at the lock's name that is not a plain file is refused, for both ways of
    // taking the lock, and whatever a link points to is left exactly as it was.
    void entryThatIsNotAPlainFileIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file") << "link-to-file"
                                        << "is a symbolic link";
        QTest::newRow("link to nothing") << "dangling-link"
                                         << "is a symbolic link";
        QTest::newRow("link to a folder") << "link-to-folder"
                                          << "is a symbolic link";
        QTest::newRow("folder") << "folder"
                                << "is a folder";
        // Opening a fifo for only reading or only writing normally waits for a partner at the
        // other end, so this row would hang if the entry were opened that way.
        QTest::newRow("fifo") << "fifo"
                              << "is not a file";
    }
    void entryThatIsNotAPlainFileIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        // Made here because the entry has to be in place before the lock is first tried.
        QVERIFY(QDir().mkpath(m_library));
        const QString lock = LibraryLock::lockPath(m_library);
        // Lies beside the library and holds the targets of the links, so anything done through a
        // link shows up here.
        const QString outside = m_dir.filePath(QStringLiteral("outside%1").arg(m_case));
        QVERIFY(QDir().mkpath(outside));
        const QString notes = outside + QStringLiteral("/notes.txt");
        const QByteArray text = "the instructor's notes\n";
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), text.size());
        }
        // Never created by the test. Opening the dangling link with permission to create would
        // make this file, which is checked at the end.
        const QString missing = outside + QStringLiteral("/not-there");
        if (entry == "link-to-file")
            QVERIFY(QFile::link(notes, lock));
        else if (entry == "dangling-link")
            QVERIFY(QFile::link(missing, lock));
        else if (entry == "link-to-folder")
            QVERIFY(QFile::link(outside, lock));
        else if (entry == "folder")
            QVERIFY(QDir().mkpath(lock));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);

        for (LibraryLock::Kind kind : {LibraryLock::Kind::Application, LibraryLock::Kind::Import}) {
            LibraryLock::Attempt a = LibraryLock::tryAcquire(m_library, kind);
            QVERIFY(!a.lock.isHeld());
            QVERIFY(!a.holder);
            QVERIFY2(a.error.contains(lock) && a.error.contains(reason), qPrintable(a.error));
            // The blocking call has to return the error as well. Waiting would make no sense here,
            // since no owner is going to let go.
            const Result<LibraryLock> waited = LibraryLock::acquire(m_library, kind);
            QVERIFY(!waited.ok());
            QVERIFY2(waited.error().contains(lock) && waited.error().contains(reason),
                     qPrintable(waited.error()));
        }
        QFile f(notes);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), text);
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("notes.txt")});
    }

    // A plain file stands where the library folder should be, so neither the folder nor a lock
    // inside it can be made.
    void unusableFolderIsAnError()
    {
        QFile file(m_dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        LibraryLock::Attempt a =
            LibraryLock::tryAcquire(file.fileName(), LibraryLock::Kind::Import);
        QVERIFY(!a.lock.isHeld());
        QVERIFY(!a.error.isEmpty());
        QVERIFY2(a.error.contains(LibraryLock::lockPath(file.fileName())), qPrintable(a.error));
        // The expected text comes from strerror() because its wording depends on the system and
        // the locale.
        QVERIFY2(a.error.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))),
                 qPrintable(a.error));
    }
};

QTEST_GUILESS_MAIN(TestLibraryLock)
#include "tst_librarylock.moc"
