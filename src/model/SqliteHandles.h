#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <sqlite3.h>

namespace tarnwick::sqlite {

struct DatabaseCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// A prepared statement, finalized with its owner.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3 *db, const char *sql);
    Statement(Statement &&) noexcept = default;
    Statement &operator=(Statement &&) noexcept = default;

    bool isValid() const { return m_stmt != nullptr; }
    // Why preparing failed, taken at once: a later call on the connection replaces SQLite's
    // message.
    QString error() const { return m_error; }
    sqlite3_stmt *get() const { return m_stmt.get(); }

    void bind(int index, qint64 value) { sqlite3_bind_int64(get(), index, value); }
    void bind(int index, int value) { sqlite3_bind_int64(get(), index, value); }
    void bind(int index, bool value) { sqlite3_bind_int(get(), index, value ? 1 : 0); }
    void bind(int index, double value) { sqlite3_bind_double(get(), index, value); }
    void bind(int index, const QString &text);
    void bindNull(int index) { sqlite3_bind_null(get(), index); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(get()); }
    // Runs a statement that returns no rows and resets it for the next use; fails with
    // SQLite's message.
    Result<> run();
    void reset()
    {
        sqlite3_reset(get());
        sqlite3_clear_bindings(get());
    }

    qint64 int64(int column) const { return sqlite3_column_int64(get(), column); }
    double real(int column) const { return sqlite3_column_double(get(), column); }
    bool isNull(int column) const { return sqlite3_column_type(get(), column) == SQLITE_NULL; }
    QString text(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
    QString m_error;
};

// The message of the last failed call on the connection.
QString errorMessage(sqlite3 *db);

} // namespace tarnwick::sqlite
