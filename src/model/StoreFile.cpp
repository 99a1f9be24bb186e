#include "model/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace tarnwick {

namespace {

constexpr int kBusyTimeoutMs = 5000;

} // namespace

QString storeLinkProblem(const QString &storePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = storePath + QLatin1String(suffix);
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            return QStringLiteral("“%1” is a symbolic link, which Tarnwick does not follow: the "
                                  "library's store must be a file of its own in the library "
                                  "folder.")
                .arg(QFileInfo(path).fileName());
    }
    return {};
}

Result<sqlite::Database> openStoreForReading(const QString &storePath)
{
    if (const QString link = storeLinkProblem(storePath); !link.isEmpty())
        return Failure{link};
    struct stat status {};
    if (::lstat(QFile::encodeName(storePath).constData(), &status) != 0)
        return Failure{QStringLiteral("The file does not exist.")};
    if (!S_ISREG(status.st_mode))
        return Failure{QStringLiteral("It is not a file.")};
    if (status.st_size == 0)
        return Failure{QStringLiteral("The file is empty: no library has been written to it yet.")};
    // A read-only connection to a write-ahead-logged store creates its -wal and -shm files
    // when they are not there. They are missing only when no connection holds the store, and
    // then everything is in the main file: it is read as immutable, which creates nothing.
    QByteArray uri = QUrl::fromLocalFile(storePath).toEncoded() + "?mode=ro";
    if (!QFileInfo::exists(storePath + QStringLiteral("-wal")))
        uri += "&immutable=1";
    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(uri.constData(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite::Database db(raw);
    if (rc != SQLITE_OK)
        return Failure{raw ? sqlite::errorMessage(raw) : QString::fromUtf8(sqlite3_errstr(rc))};
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return db;
}

} // namespace tarnwick
