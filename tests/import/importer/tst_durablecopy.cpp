/*
 * Checks copying a camera file into a library folder on a real file system: the outcomes copied,
 * already present, failed and cancelled, along with temporary files and folder creation. Before a
 * test runs, init() lays out a fresh source file and target folder, which several tests then
 * disturb by truncating, deleting or filling them, before or during the call. A copy is judged by
 * its returned status and by what it leaves in the folder.
 */
#include "ScratchFiles.h"

#include "import/DurableCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::importing;

namespace {

// Errors are matched against the system's own wording for an errno value, so the checks do not
// depend on the language strerror() answers in.
QString message(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// QtTest runs the private slots as tests, except init() and those ending in _data, which supply
// the rows for the test of the same name.
class TestDurableCopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;
    QString m_folder;
    // Counts up over the life of the object because m_dir is shared: the first case works under
    // "1", the next under "2".
    int m_case = 0;

private Q_SLOTS:
    // Called before each test function and again for each data row, so no case sees files that
    // another one changed.
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString base = m_dir.filePath(QString::number(++m_case));
        // The card folder is not made here, so writeRandomFile() has to create the parent itself.
        m_source = base + QStringLiteral("/card/GX010042.MP4");
        m_folder = base + QStringLiteral("/library/2025-03-14");
        // Several buffers and writeback windows, and a tail that fills no whole buffer.
        QVERIFY(writeRandomFile(m_source, (72 << 20) + 12345, 42));
        QVERIFY(QDir().mkpath(m_folder));
    }

    void copiesCompletelyAndKeepsTheModificationTime()
    {
        {
            // A fixed past time is needed: source and copy are both written within moments, so a
            // copy that ignored the time could otherwise look right.
            QFile f(m_source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC),
                                  QFileDevice::FileModificationTime));
        }
        // Starts below zero so that a first report of 0 bytes would still count as progress.
        qint64 lastDone = -1, total = 0;
        int calls = 0;
        const DurableCopyResult r = copyFileDurably(
            {m_source, m_folder, QStringLiteral("GX010042.MP4")}, [&](qint64 done, qint64 all) {
                // A failing check here returns from the lambda only; the failure is recorded while
                // the copy runs on.
                QVERIFY(done > lastDone);
                lastDone = done;
                total = all;
                ++calls;
            });
        QCOMPARE(r.status, DurableCopyResult::Status::Copied);
        QVERIFY(r.error.isEmpty());
        const QString target = m_folder + QStringLiteral("/GX010042.MP4");
        QVERIFY(sameContent(m_source, target));
        QCOMPARE(lastDone, QFileInfo(m_source).size());
        QCOMPARE(total, QFileInfo(m_source).size());
        // Progress has to arrive during the copy, not just once at its end.
        QVERIFY(calls > 2);
        QCOMPARE(QFileInfo(target).lastModified().toUTC(),
                 QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC));
        QCOMPARE(temporaryFilesIn(m_folder), QStringList());
    }

    void emptySourceIsCopied()
    {
        QFile empty(m_source);
        // Cuts the file from init() to nothing; with no bytes to move, the target must still
        // appear.
        QVERIFY(empty.resize(0));
        const DurableCopyResult r =
            copyFileDurably({m_source, m_folder, QStringLiteral("GX010042.MP4")});
        QCOMPARE(r.status, DurableCopyResult::Status::Copied);
        QCOMPARE(QFileInfo(m_folder + QStringLiteral("/GX010042.MP4")).size(), 0);
    }

    void existingFileIsKeptWhenIdenticalAndNeverReplaced_data()
    {
        QTest::addColumn<bool>("identical");
        // A negative size stands for the source's own, 75,509,817 bytes; the identical row does
        // not use it.
        QTest::addColumn<qint64>("size");
        QTest::newRow("the same bytes") << true << qint64(-1);
        QTest::newRow("same size, other bytes") << false << qint64(-1);
        QTest::newRow("another size") << false << qint64(1000);
    }
    void existingFileIsKeptWhenIdenticalAndNeverReplaced()
    {
        QFETCH(bool, identical);
        QFETCH(qint64, size);
        const QString target = m_folder + QStringLiteral("/GX010042.MP4");
        if (identical)
            QVERIFY(QFile::copy(m_source, target));
        else
            QVERIFY(writeRandomFile(target, size < 0 ? QFileInfo(m_source).size() : size, 7));
        // Taken before the call, so the comparison at the end shows the existing target untouched
        // whatever the status.
        const QByteArray before = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        const DurableCopyResult r =
            copyFileDurably({m_source, m_folder, QStringLiteral("GX010042.MP4")});
        if (identical) {
            QCOMPARE(r.status, DurableCopyResult::Status::AlreadyPresent);
        } else {
            QCOMPARE(r.status, DurableCopyResult::Status::Failed);
            QVERIFY2(r.error.contains(message(EEXIST)), qPrintable(r.error));
            QVERIFY(r.error.contains(QStringLiteral("GX010042.MP4")));
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        QCOMPARE(temporaryFilesIn(m_folder), QStringList());
    }

    // A card pulled out while its file is read: the file ends before its size.
    void sourceEndingEarlyFailsAndLeavesNothing()
    {
        const DurableCopyResult r = copyFileDurably(
            {m_source, m_folder, QStringLiteral("GX010042.MP4")}, [&](qint64 done, qint64) {
                // Reports below 16 MiB cut the source to 20 MiB, past the bytes counted so far but
                // well short of the full 72 MiB. The early end must surface as EIO, not as a
                // shorter copy. At least one report has to come below 16 MiB, or nothing is cut.
                if (done < (16 << 20))
                    QVERIFY(::truncate(QFile::encodeName(m_source).constData(), 20 << 20) == 0);
            });
        QCOMPARE(r.status, DurableCopyResult::Status::Failed);
        QVERIFY2(r.error.contains(message(EIO)), qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/GX010042.MP4")));
        QCOMPARE(temporaryFilesIn(m_folder), QStringList());
    }

    void missingSourceAndFolderFail_data()
    {
        QTest::addColumn<bool>("missingSource");
        QTest::newRow("source gone") << true;
        QTest::newRow("folder gone") << false;
    }
    void missingSourceAndFolderFail()
    {
        QFETCH(bool, missingSource);
        // Both rows end in ENOENT, so a missing target folder is an error and not something the
        // copy creates.
        if (missingSource)
            QVERIFY(QFile::remove(m_source));
        else
            QVERIFY(QDir(m_folder).removeRecursively());
        const DurableCopyResult r =
            copyFileDurably({m_source, m_folder, QStringLiteral("GX010042.MP4")});
        QCOMPARE(r.status, DurableCopyResult::Status::Failed);
        QVERIFY2(r.error.contains(message(ENOENT)), qPrintable(r.error));
    }

    void cancelledCopyLeavesNothing()
    {
        std::atomic<bool> cancelled{false};
        // The flag is set from a progress report, so the cancel arrives while the copy is under
        // way and not before it starts.
        const DurableCopyResult r = copyFileDurably(
            {m_source, m_folder, QStringLiteral("GX010042.MP4")},
            [&](qint64, qint64) { cancelled = true; }, &cancelled);
        QCOMPARE(r.status, DurableCopyResult::Status::Cancelled);
        // Hidden entries are listed too, since temporary names begin with a dot and would
        // otherwise be missed.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void temporaryNames()
    {
        const QString name = makeTemporaryFileName();
        // A dot, 36 characters and ".tmp", 41 in all.
        QCOMPARE(name.size(), 1 + 36 + 4);
        QVERIFY(name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".tmp")));
        QVERIFY(isTemporaryFileName(name));
        QVERIFY(name != makeTemporaryFileName());
        // The dot and the ending alone do not make a temporary name; the middle part counts too.
        QVERIFY(!isTemporaryFileName(QStringLiteral(".GX010042.MP4.tmp")));
        QVERIFY(!isTemporaryFileName(QStringLiteral("GX010042.MP4")));
        QVERIFY(!isTemporaryFileName(name.mid(1)));
    }

    // A temporary file still locked by a running copy survives the clean-up of another import.
    void staleTemporaryFilesGoLockedOnesStay()
    {
        const QString stale = m_folder + QLatin1Char('/') + makeTemporaryFileName();
        const QString running = m_folder + QLatin1Char('/') + makeTemporaryFileName();
        const QString other = m_folder + QStringLiteral("/.notes.tmp");
        for (const QString &p : {stale, running, other})
            QVERIFY(writeRandomFile(p, 100, 1));
        // A flock() lock belongs to the open file description, so it conflicts with a separate
        // open even within this process. A read-only descriptor is enough for an exclusive lock.
        const int fd = ::open(QFile::encodeName(running).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);

        // One file is counted: the running one is locked, and .notes.tmp has the dot and the
        // ending but no generated name.
        QCOMPARE(removeStaleTemporaryFiles(m_folder), 1);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(running));
        QVERIFY(QFileInfo::exists(other));
        ::close(fd);
        // Closing the descriptor released the lock, which leaves this file as stale as the first
        // was.
        QCOMPARE(removeStaleTemporaryFiles(m_folder), 1);
        QVERIFY(!QFileInfo::exists(running));
    }

    void folderCreation()
    {
        // Three levels are missing here, and making the same folder a second time must succeed as
        // well.
        const QString deep = m_dir.filePath(QStringLiteral("new/library/2025-03-14"));
        QVERIFY(makeFolderDurably(deep).ok());
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(makeFolderDurably(deep).ok());

        const QString blocked = m_dir.filePath(QStringLiteral("file"));
        QVERIFY(writeRandomFile(blocked, 10, 1));
        // A regular file stands where a parent folder is needed, hence ENOTDIR.
        const Result<> made = makeFolderDurably(blocked + QStringLiteral("/2025-03-14"));
        QVERIFY(!made.ok());
        QVERIFY2(made.error().contains(message(ENOTDIR)), qPrintable(made.error()));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDurableCopy)
#include "tst_durablecopy.moc"
