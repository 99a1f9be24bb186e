#pragma once

#include "model/SqliteHandles.h"

#include <QDateTime>
#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tarnwick {

// One row of a loaded table read by the type each column holds. A value of another type (text
// in a number column, a fraction in a count) is a fault of the row, named by table, id and
// column, never read as 0.
class StoredRow {
public:
    StoredRow(const sqlite::Statement &statement, const char *table,
              std::initializer_list<const char *> columns);
    StoredRow(const sqlite::Statement &statement, const char *table,
              std::vector<const char *> columns);

    // Column 0 is the row's id.
    qint64 id() const { return m_id; }
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The column of the first value of another type and its name; -1 and empty while there is
    // none.
    int damagedColumn() const { return m_damagedColumn; }
    QString damagedField() const;

    qint64 integer(int column);
    // A number; whole numbers are read as they are.
    double real(int column);
    QString text(int column);
    bool boolean(int column) { return integer(column) != 0; }
    // Milliseconds since the epoch, or none.
    QDateTime time(int column);
    // The id of a parent row, or none.
    std::optional<qint64> reference(int column);
    // The timescale of a time pair: one outside 1 … 2^31-1 is read as 0, which makes the pair
    // an invalid time instead of another valid one.
    qint32 timescale(int column);

private:
    int type(int column) const;
    void fail(int column, const char *expected);

    const sqlite::Statement &m_statement;
    const char *m_table;
    std::vector<const char *> m_columns;
    qint64 m_id = 0;
    int m_damagedColumn = -1;
    QString m_error;
};

} // namespace tarnwick
