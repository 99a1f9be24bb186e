#pragma once

#include <QString>
#include <QStringList>
#include <sqlite3.h>

// Reads a store file through its own read-only connection, as another process would.
class StoreProbe {
public:
    explicit StoreProbe(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~StoreProbe() { sqlite3_close_v2(m_db); }
    StoreProbe(const StoreProbe &) = delete;
    StoreProbe &operator=(const StoreProbe &) = delete;

    // The first column of every row; an empty list when the query fails.
    QStringList column(const char *sql) const
    {
        QStringList result;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            result << QString::fromUtf8(text ? text : "");
        }
        sqlite3_finalize(stmt);
        return result;
    }
    QString value(const char *sql) const
    {
        const QStringList c = column(sql);
        return c.isEmpty() ? QString() : c.first();
    }
    qint64 count(const char *table) const
    {
        return value(QByteArray("SELECT count(*) FROM ").append(table).constData()).toLongLong();
    }

private:
    sqlite3 *m_db = nullptr;
};
