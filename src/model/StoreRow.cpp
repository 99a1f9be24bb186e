/*
 * Reads the row a statement stands on, checking the stored type before a typed reader converts a
 * value, because SQLite would otherwise turn text into a number without complaint. A mismatch
 * reads as zero or empty and marks the row, so a caller can read all columns first and ask
 * isValid() once. The statement is held by reference and has to stay on the same row until then.
 */
#include "model/StoreRow.h"

#include <limits>

namespace tarnwick {

namespace {

const char *typeName(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return "a whole number";
    case SQLITE_FLOAT:
        return "a fraction";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "binary data";
    case SQLITE_NULL:
        return "nothing";
    }
    return "an unknown value";
}

} // namespace

// The statement must already stand on a row, since the id is fetched here for use in messages. The
// names must follow the order of the selected columns.
StoredRow::StoredRow(const sqlite::Statement &statement, const char *table,
                     std::initializer_list<const char *> columns)
    : m_statement(statement), m_table(table), m_columns(columns)
{
    m_id = m_statement.int64(0);
}

StoredRow::StoredRow(const sqlite::Statement &statement, const char *table,
                     std::vector<const char *> columns)
    : m_statement(statement), m_table(table), m_columns(std::move(columns))
{
    m_id = m_statement.int64(0);
}

QString StoredRow::damagedField() const
{
    if (m_damagedColumn < 0)
        return {};
    return QLatin1String(m_damagedColumn < int(m_columns.size()) ? m_columns[m_damagedColumn]
                                                                 : "?");
}

int StoredRow::type(int column) const
{
    return sqlite3_column_type(m_statement.get(), column);
}

void StoredRow::fail(int column, const char *expected)
{
    // The first fault wins, so the column and the message keep describing the same value.
    if (!m_error.isEmpty())
        return;
    m_damagedColumn = column;
    const char *name = column < int(m_columns.size()) ? m_columns[column] : "?";
    m_error = QStringLiteral("The %1 with id %2 is damaged: its field “%3” holds %4 where %5 "
                             "belongs.")
                  .arg(QLatin1String(m_table))
                  .arg(m_id)
                  .arg(QLatin1String(name), QLatin1String(typeName(type(column))),
                       QLatin1String(expected));
}

qint64 StoredRow::integer(int column)
{
    if (type(column) != SQLITE_INTEGER) {
        fail(column, "a whole number");
        return 0;
    }
    return m_statement.int64(column);
}

double StoredRow::real(int column)
{
    const int t = type(column);
    if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) {
        fail(column, "a number");
        return 0;
    }
    return m_statement.real(column);
}

QString StoredRow::text(int column)
{
    if (type(column) != SQLITE_TEXT) {
        fail(column, "text");
        return {};
    }
    return m_statement.text(column);
}

QDateTime StoredRow::time(int column)
{
    if (type(column) == SQLITE_NULL)
        return {};
    const qint64 ms = integer(column);
    // After a fault integer() returns 0, which would pass for the start of 1970. An earlier fault
    // in the row also gives no time here.
    return isValid() ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
}

std::optional<qint64> StoredRow::reference(int column)
{
    if (type(column) == SQLITE_NULL)
        return std::nullopt;
    const qint64 id = integer(column);
    // The same check keeps a fault from passing as parent id 0.
    return isValid() ? std::optional<qint64>(id) : std::nullopt;
}

qint32 StoredRow::timescale(int column)
{
    const qint64 value = integer(column);
    // A value out of range leaves the row valid: 2147483648 does not fit a qint32 and gives 0.
    if (value <= 0 || value > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(value);
}

} // namespace tarnwick
