/*
 * Carries text, errors and results between Qt types and SQLite's C interface.
 */
#include "model/SqliteHandles.h"

namespace tarnwick::sqlite {

Statement::Statement(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK)
        m_stmt.reset(stmt);
    else
        m_error = errorMessage(db);
}

void Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as utf8 is gone when this returns.
    sqlite3_bind_text(get(), index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(get(), column));
    const int size = sqlite3_column_bytes(get(), column);
    // A NULL column gives a null QString.
    return data ? QString::fromUtf8(data, size) : QString();
}

QString errorMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

Result<> Statement::run()
{
    // A returned row counts as failure too. Either way reset clears the bindings, so bind every
    // value again before the next run.
    if (step() == SQLITE_DONE) {
        reset();
        return {};
    }
    Failure failure{errorMessage(sqlite3_db_handle(get()))};
    reset();
    return failure;
}

} // namespace tarnwick::sqlite
