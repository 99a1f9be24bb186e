#pragma once

#include "model/Result.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace tarnwick::test {

// Damages a store on disk as a failing disk would: runs `sql`, which writes one long value into
// `table`, then breaks the chain of pages that holds it. Reading that row then fails ("database
// disk image is malformed") while every other row still reads. Needs SQLite's dbstat table.
inline Result<> breakLongValue(const QString &store, const char *sql, const char *table)
{
    sqlite3 *db = nullptr;
    const auto number = [&db](const QByteArray &query) -> std::optional<qint64> {
        sqlite3_stmt *s = nullptr;
        std::optional<qint64> value;
        if (sqlite3_prepare_v2(db, query.constData(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER)
            value = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return value;
    };
    std::optional<qint64> page;
    std::optional<qint64> pageSize;
    if (sqlite3_open(QFile::encodeName(store).constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        page = number(QByteArray("SELECT min(pageno) FROM dbstat WHERE name = '") + table +
                      "' AND pagetype = 'overflow'");
        pageSize = number("PRAGMA page_size");
    }
    const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
    // The last connection: what the log holds is written back into the file.
    sqlite3_close(db);
    if (!page || !pageSize)
        return Failure{QStringLiteral("no long value of %1 in %2: %3")
                           .arg(QLatin1String(table), store, reason)};
    if (QFileInfo::exists(store + QStringLiteral("-wal")))
        return Failure{QStringLiteral("%1 still has its log").arg(store)};
    // The first page's link to the next one now points past the end of the file.
    QFile file(store);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((*page - 1) * *pageSize) ||
        file.write("\xff\xff\xff\xff", 4) != 4)
        return Failure{QStringLiteral("cannot damage %1: %2").arg(store, file.errorString())};
    return {};
}

} // namespace tarnwick::test
