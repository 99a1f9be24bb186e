#pragma once

#include "CliRunner.h"
#include "LibraryLeftovers.h"
#include "MediaFixtures.h"

#include "model/LibraryLock.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QUuid>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tarnwick::test {

inline QStringList importArguments(const QString &card, const QDate &day, const QString &library)
{
    return {QStringLiteral("import"),    card,   QStringLiteral("--day"), day.toString(Qt::ISODate),
            QStringLiteral("--library"), library};
}

// The text of the library's lock file: "import 1234\n" while an import has it.
inline QByteArray lockText(const QString &library)
{
    QFile f(LibraryLock::lockPath(library));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray ownerText(const char *kind, qint64 pid)
{
    return QByteArray(kind) + ' ' + QByteArray::number(pid) + '\n';
}

// A source folder holding one short clip recorded on the day at 09:00 UTC.
inline Result<> makeDayCard(const QString &card, const QDate &day)
{
    QDir().mkpath(card);
    VideoFixture fixture;
    fixture.seconds = 0.2;
    fixture.width = 32;
    fixture.height = 18;
    fixture.audio = false;
    fixture.creationTime = QDateTime(day, QTime(9, 0), Qt::UTC);
    return makeVideo(card + QStringLiteral("/GX010001.MP4"), fixture);
}

inline QString integrityCheck(const QString &store)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                result +=
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return result;
}

inline QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The store and what its journal holds, as bytes (an empty journal holds nothing).
inline QByteArray storeDigest(const QString &library)
{
    const QString store = ProjectStore::storePath(library);
    const QString wal = store + QStringLiteral("-wal");
    return digest(store) + (QFileInfo(wal).size() > 0 ? digest(wal) : QByteArray());
}

// What a library holds: session folder names, rows whose file is missing, footage files no
// row names, and unfinished copies.
struct LibraryContents {
    QStringList sessions;
    int segments = 0;
    QStringList rowsWithoutFile;
    QStringList filesWithoutRow;
    QStringList temporary;
    QString openError;
};

inline LibraryContents libraryContents(const QString &library)
{
    LibraryContents c;
    QSet<QString> named;
    if (QFileInfo::exists(ProjectStore::storePath(library))) {
        auto opened = ModelContainer::open(ProjectStore::storePath(library));
        auto container = std::move(opened).valueOr(nullptr);
        if (!container) {
            c.openError = opened.error();
            return c;
        }
        for (Project *p : container->mainContext()->projects())
            c.sessions.append(p->libraryPath());
        c.sessions.sort();
        const auto segments = container->mainContext()->objects(Entity::Kind::Segment);
        c.segments = segments.size();
        for (Entity *e : segments) {
            const auto *s = static_cast<Segment *>(e);
            named.insert(s->filePath());
            if (!QFileInfo::exists(s->resolvedPath(library)))
                c.rowsWithoutFile.append(s->filePath());
        }
    }
    const QStringList folders = QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        const QStringList files = QDir(library + QLatin1Char('/') + folder)
                                      .entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : files) {
            if (name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".tmp")))
                c.temporary.append(folder + QLatin1Char('/') + name);
            else if (!named.contains(folder + QLatin1Char('/') + name))
                c.filesWithoutRow.append(folder + QLatin1Char('/') + name);
        }
    }
    return c;
}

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

// Starts an import that stops inside its run, holding the library, at its note about the
// unfinished copy planted for it, until the pipe is drained.
inline void startPausedImport(QProcess &process, FullPipe &pipe, const QStringList &arguments,
                              const QString &library)
{
    plantTemporaryFile(library + QStringLiteral("/2000-01-01"));
    QProcessEnvironment env = cliEnvironment(QStringLiteral("UTC"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.import.info=true"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    const int stderrFd = pipe.writeEnd();
    process.setChildProcessModifier([stderrFd] { ::dup2(stderrFd, STDERR_FILENO); });
    process.start(cliPath(), arguments);
    process.waitForStarted();
    pipe.closeWriteEnd();
}

} // namespace tarnwick::test
