/*
 * Reads every segment, clip, marker and project row of a library's store, compares them with the
 * files on disk, and gathers what does not fit into JSON lists and a one-line summary. Checker
 * does the work in a fixed order: run() opens the store, checkAll() calls the single checks, and
 * report() turns the lists into the result. The segment rows are read first and kept, because the
 * file, clip and folder checks rely on them or on the clip lengths summed from them. Findings go
 * into the lists and never stop the run; only a store that is absent, cannot be opened or cannot
 * be queried gives a Failure. Disk paths named by the store pass through place(), except those of
 * referenced segments.
 */
#include "cli/LibraryCheck.h"

#include "import/DurableCopy.h"
#include "import/NativeNames.h"
#include "media/Asset.h"
#include "model/CheckedTime.h"
#include "model/EntityTables.h"
#include "model/LibraryPaths.h"
#include "model/ProjectStore.h"
#include "model/StoreFile.h"
#include "model/StoreRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace tarnwick::cli {

namespace {

// Stored milliseconds become units of 1/600 s truncated: one unit and a millisecond of slack.
constexpr qint64 kSlackMs = 3;

// Runs a query, handing each row to the visitor.
Result<> query(sqlite3 *db, const char *sql,
               const std::function<void(const sqlite::Statement &)> &row)
{
    // The visitor has already seen the rows before an error by the time the Failure comes back, so
    // what it collected is complete only when the result is ok.
    sqlite::Statement statement(db, sql);
    if (!statement.isValid())
        return Failure{statement.error()};
    int rc = SQLITE_ROW;
    while ((rc = statement.step()) == SQLITE_ROW)
        row(statement);
    // The loop ends on any code but SQLITE_ROW, so this tells the normal end from a step that
    // failed halfway.
    if (rc != SQLITE_DONE)
        return Failure{sqlite::errorMessage(db)};
    return {};
}

// A stored value as it is, for the report.
QJsonValue storedValue(const sqlite::Statement &s, int column)
{
    // Chosen by the value's own storage class, not by the column's declared type: text in a number
    // column is reported as that text.
    switch (sqlite3_column_type(s.get(), column)) {
    case SQLITE_INTEGER:
        return s.int64(column);
    case SQLITE_FLOAT:
        return s.real(column);
    case SQLITE_TEXT:
        return s.text(column);
    }
    // NULL and blobs have no case above and become JSON null.
    return QJsonValue();
}

// A row read as the application reads it, every column by its type.
struct ReadRow {
    // All four are references into the readRows call that made them, and the statement moves on
    // afterwards. A visitor must copy what it wants to keep, as readSegments does into SegmentRow.
    const StoreTable &table;
    const StoredRow &row;
    const std::vector<QVariant> &values;
    const sqlite::Statement &statement;

    // One index serves both the converted values here and the raw statement in stored(), so the
    // select must list its columns in the table's order.
    QVariant operator[](const char *column) const { return values.at(table.indexOf(column)); }
    // The stored whole number as it is, where reading it would make it valid.
    qint64 stored(const char *column) const { return statement.int64(table.indexOf(column)); }
    std::optional<qint64> reference(const char *column) const
    {
        // An invalid QVariant means the row names nothing; it must not turn into id 0, which
        // toLongLong() would give.
        const QVariant id = (*this)[column];
        return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    }
};

// A segment copied out of its statement, so that the checks after readSegments can go through the
// rows again without another query.
struct SegmentRow {
    qint64 id = 0;
    bool damaged = false; // a value of another type: only its path is known
    std::optional<qint64> clip;
    QString filePath;
    // Milliseconds since the epoch, as are the ends; empty when the stored value gave no valid
    // QDateTime.
    std::optional<qint64> start;
    std::optional<qint64> end;
    // Decides how both paths are read: below the library root when true, as they stand when false.
    bool isCopied = true;
    QString proxyPath; // empty without a proxy, and in libraries older than the field
};

// The name stays in bytes because a file name need not be valid in the encoding Qt decodes with,
// and such a file must still be listed.
struct FileEntry {
    QByteArray relative; // below the session folder
    qint64 bytes = 0;
};

// closedir() also closes the descriptor handed to fdopendir(), so listFiles must not close it
// again once the stream exists.
struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

// Regular files below an open folder by their bytes, hidden ones included; links are listed as
// themselves, never followed. Takes the descriptor.
void listFiles(int folder, const QByteArray &relative, QList<FileEntry> *into)
{
    // On success the stream owns the descriptor; on failure it is still ours, hence the close()
    // below.
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folder));
    if (!dir) {
        ::close(folder);
        return;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    // readdir() gives no fixed order; sorting makes the report the same from run to run for the
    // same files.
    std::sort(names.begin(), names.end());
    // Borrowed from the stream and valid until it closes at the end of this call. Each level of
    // the recursion therefore keeps one descriptor open.
    const int fd = ::dirfd(dir.get());
    for (const QByteArray &name : names) {
        const QByteArray inner = relative.isEmpty() ? name : relative + '/' + name;
        struct stat status {};
        // An entry whose status cannot be read, for example because it went away since the
        // listing, is left out.
        if (::fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Whatever is not a directory is recorded here, so a link appears with its own size and
        // not that of its target.
        if (!S_ISDIR(status.st_mode)) {
            into->append({inner, qint64(status.st_size)});
            continue;
        }
        // Opened relative to the parent's descriptor and without following links, so a folder
        // replaced by a link after fstatat() is not entered. The recursive call takes over the
        // descriptor.
        const int sub =
            ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            listFiles(sub, inner, into);
    }
}

// Exact for any amount: a double would round the far ones.
QString secondsText(qint64 ms)
{
    // Negating the smallest qint64 would overflow, while unsigned subtraction gives its true
    // magnitude. The sign is written separately, so -1500 becomes "-1.500" and -5 becomes
    // "-0.005".
    const quint64 magnitude = ms < 0 ? 0 - quint64(ms) : quint64(ms);
    return QStringLiteral("%1%2.%3")
        .arg(QLatin1String(ms < 0 ? "-" : ""))
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

// Stored units as milliseconds, truncated toward zero as the model reads them; none when the
// amount cannot be held.
std::optional<qint64> unitsToMs(qint64 units, qint64 timescale)
{
    // The timescale must be above zero; the callers ask timescaleOk first. 1000 units at 600 give
    // 1000000 / 600, which is 1666 ms.
    if (const std::optional<qint64> scaled = checkedProduct(units, 1000))
        return *scaled / timescale;
    // When units times 1000 does not fit, whole seconds and the rest are scaled apart. Quotient
    // and remainder share the sign of the units, so the sum is truncated toward zero just like the
    // direct way: -1000 units at 600 would split into -1000 and -666, together -1666 ms.
    const std::optional<qint64> whole = checkedProduct(units / timescale, 1000);
    const std::optional<qint64> part = checkedProduct(units % timescale, 1000);
    if (!whole || !part)
        return std::nullopt;
    return checkedSum(*whole, *part / timescale);
}

// Holds the state of one check. The lists only grow, so an object serves for a single run().
class Checker {
public:
    Checker(QString root, bool repair) : m_root(std::move(root)), m_repair(repair) {}

    Result<LibraryCheck> run();

private:
    // Where a path the store names lands on disk.
    enum class Where { Inside, Outside, Missing };
    // The path is empty for Outside and Missing, which lets callers test for an empty path instead
    // of asking for Missing.
    struct Placement {
        Where where;
        QString path; // inside only
    };
    Placement place(const QString &stored, int depth) const;
    bool isBelowRoot(const QString &canonical) const;

    // Every check in turn; a failure is the store's, which could not be read.
    Result<> checkAll();
    // Like the other checks returning Result, it fails only when a query does; what the query
    // finds goes into the lists.
    Result<> checkIntegrity();
    // Every row of the kind's table in id order.
    Result<> readRows(Entity::Kind kind, const std::function<void(const ReadRow &)> &visit);
    Result<> readSegments();
    void checkSegmentFiles();
    Result<> checkClipsAndMarkers();
    Result<> checkSessionFolders();
    LibraryCheck report() const;
    void invalid(const char *table, qint64 id, const char *column, const QJsonValue &value,
                 const QString &problem);
    // A row holding a value of another type than its column's, as the application reads it.
    void damaged(const ReadRow &row);
    void outside(const QString &path, const char *table, std::optional<qint64> id,
                 const char *column);

    QString m_root;
    // The root with links resolved, set in run() before any check, because place() compares
    // resolved targets with it.
    QString m_canonicalRoot;
    bool m_repair;
    sqlite::Database m_db;

    // Holds damaged rows too, marked as such, since their paths still count as named when orphans
    // are looked for.
    QList<SegmentRow> m_segments;
    // A clip without a usable segment has no entry, and its trims and markers are then not held
    // against an end.
    QHash<qint64, qint64> m_clipLengthMs; // clip id → its segments' stored length

    QJsonArray m_integrity;
    QJsonArray m_missing;
    QJsonArray m_changed;
    QJsonArray m_invalid;
    QJsonArray m_orphans;
    QJsonArray m_temporary;
    QJsonArray m_outside;
    // The sum of what removeStaleTemporaryFiles returned; used only in the summary.
    int m_removed = 0;
};

Result<LibraryCheck> Checker::run()
{
    const QString storePath = ProjectStore::storePath(m_root);
    const QFileInfo store(storePath);
    // exists() follows links and is false for a dangling one. Asking isSymLink() as well sends
    // that case on to the opening below instead of calling the store missing.
    if (!store.exists() && !store.isSymLink())
        return Failure{QStringLiteral("There is no library in “%1”: “%2” is missing.")
                           .arg(m_root, QLatin1String(ProjectStore::kStoreFileName))};
    Result<sqlite::Database> db = openStoreForReading(storePath);
    if (!db.ok())
        return Failure{QStringLiteral("“%1” could not be opened: %2").arg(storePath, db.error())};
    m_db = std::move(db).value();
    // Must be set before checkAll(): while it is empty, isBelowRoot() refuses every path.
    m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    if (const Result<> checked = checkAll(); !checked.ok())
        return Failure{
            QStringLiteral("“%1” could not be read: %2").arg(storePath, checked.error())};
    return report();
}

Result<> Checker::checkAll()
{
    // The order below matters: readSegments fills m_segments and m_clipLengthMs, which the steps
    // after it read. Called earlier, they would find no segments, and every copied file would look
    // like an orphan.
    if (const Result<> integrity = checkIntegrity(); !integrity.ok())
        return integrity;
    // Libraries written before a column was added are checked unchanged, the column read as
    // its default.
    if (const Result<> viewed = viewAddedColumns(m_db.get(), EntityTables::all()); !viewed.ok())
        return viewed;
    if (const Result<> segments = readSegments(); !segments.ok())
        return segments;
    checkSegmentFiles();
    if (const Result<> clips = checkClipsAndMarkers(); !clips.ok())
        return clips;
    return checkSessionFolders();
}

LibraryCheck Checker::report() const
{
    LibraryCheck result;
    // SQLite answers a good store with the single row "ok"; any other row, or more than one,
    // counts as a failed check.
    const bool storeOk = m_integrity == QJsonArray{QStringLiteral("ok")};
    // Temporary files count even when this run removed them, so a repair that found some is not
    // clean, though the next check can be.
    result.clean = storeOk && m_missing.isEmpty() && m_changed.isEmpty() && m_invalid.isEmpty() &&
                   m_orphans.isEmpty() && m_temporary.isEmpty() && m_outside.isEmpty();
    result.report = QJsonObject{
        {QStringLiteral("library"), m_root},
        {QStringLiteral("clean"), result.clean},
        {QStringLiteral("integrityCheck"), m_integrity},
        {QStringLiteral("missingFiles"), m_missing},
        {QStringLiteral("changedFiles"), m_changed},
        {QStringLiteral("orphanFiles"), m_orphans},
        {QStringLiteral("temporaryFiles"), m_temporary},
        {QStringLiteral("invalidValues"), m_invalid},
        {QStringLiteral("outsidePaths"), m_outside},
        {QStringLiteral("repaired"), m_repair},
    };
    if (result.clean) {
        result.summary = QStringLiteral("check: the library in “%1” is sound.").arg(m_root);
    } else {
        // Only lists with entries add a part. Two missing files and one removed temporary file
        // read "check: 2 missing files, 1 temporary file; removed 1 of the temporary files".
        QStringList parts;
        if (!storeOk)
            parts << QStringLiteral("the store fails its integrity check");
        const auto count = [&](const QJsonArray &list, const char *one, const char *many) {
            if (!list.isEmpty())
                parts << QStringLiteral("%1 %2")
                             .arg(list.size())
                             .arg(QLatin1String(list.size() == 1 ? one : many));
        };
        count(m_missing, "missing file", "missing files");
        count(m_changed, "changed file", "changed files");
        count(m_orphans, "file no row names", "files no row names");
        count(m_temporary, "temporary file", "temporary files");
        count(m_invalid, "impossible stored value", "impossible stored values");
        count(m_outside, "path leading outside the library", "paths leading outside the library");
        result.summary = QStringLiteral("check: %1").arg(parts.join(QStringLiteral(", ")));
        if (m_repair)
            result.summary += QStringLiteral("; removed %1 of the temporary files").arg(m_removed);
    }
    return result;
}

Result<> Checker::checkIntegrity()
{
    // Each row of the answer is kept, as the report shows them all. Problems found this way do not
    // fail the call.
    const Result<> integrity =
        query(m_db.get(), "PRAGMA integrity_check",
              [&](const sqlite::Statement &s) { m_integrity.append(s.text(0)); });
    if (!integrity.ok())
        return integrity;
    // Rows whose owner is gone: foreign keys are not enforced on every connection.
    return query(m_db.get(), "PRAGMA foreign_key_check", [&](const sqlite::Statement &s) {
        // The answer's columns used here are the table holding the reference, its row id and the
        // table referred to. The constraint's own column is not looked up: the lower-case name of
        // the referenced table stands in for it, so a lost Clip is reported under "clip".
        const QString table = s.text(0);
        const QString parent = s.text(2);
        // The temporary byte arrays live until the end of this whole call, and invalid() copies
        // the text into JSON before it returns.
        invalid(table.toUtf8().constData(), s.int64(1), parent.toLower().toUtf8().constData(),
                QJsonValue(), QStringLiteral("names a %1 row that does not exist").arg(parent));
    });
}

Result<> Checker::readRows(Entity::Kind kind, const std::function<void(const ReadRow &)> &visit)
{
    // The SQL, the column names and the reading all come from this one table description, which
    // keeps their indexes in step.
    const StoreTable &table = EntityTables::of(kind);
    const std::vector<const char *> names = table.columnNames();
    const QByteArray sql =
        table.selectSql() + " ORDER BY " + table.name + '.' + sqlName(table.columns[0].name);
    return query(m_db.get(), sql.constData(), [&](const sqlite::Statement &s) {
        // Row and values live for this one visit; ReadRow only refers to them.
        StoredRow row(s, table.name, names);
        const std::vector<QVariant> values = table.read(row);
        visit(ReadRow{table, row, values, s});
    });
}

Result<> Checker::readSegments()
{
    // First pass: every row is copied, whatever its state. The second pass below judges the times
    // once the query has ended.
    const Result<> read = readRows(Entity::Kind::Segment, [&](const ReadRow &stored) {
        SegmentRow row;
        row.id = stored.row.id();
        row.filePath = stored["filePath"].toString();
        const QDateTime start = stored["recordingStart"].toDateTime();
        const QDateTime end = stored["recordingEnd"].toDateTime();
        row.isCopied = stored["isCopied"].toBool();
        row.clip = stored.reference("clip");
        row.proxyPath = stored["proxyPath"].toString();
        if (start.isValid())
            row.start = start.toMSecsSinceEpoch();
        if (end.isValid())
            row.end = end.toMSecsSinceEpoch();
        // The row is reported but still appended. Its file path keeps the file from being listed
        // as an orphan, while the flag keeps it out of the length and file checks.
        if (!stored.row.isValid()) {
            damaged(stored);
            row.damaged = true;
        }
        m_segments.append(row);
    });
    if (!read.ok())
        return read;
    for (const SegmentRow &row : m_segments) {
        if (row.damaged)
            continue;
        // A missing start or end lands here too, with null as the value if it is the end that is
        // missing. Equal times pass and give a length of zero.
        if (!row.start || !row.end || *row.end < *row.start) {
            invalid("Segment", row.id, "recordingEnd",
                    row.end ? QJsonValue(*row.end) : QJsonValue(),
                    QStringLiteral("the recording must end at or after its start"));
            continue;
        }
        // Two valid times can still lie too far apart, for instance with a start far before the
        // epoch, so the difference is checked as well.
        const std::optional<qint64> length = checkedDifference(*row.end, *row.start);
        if (!length) {
            invalid("Segment", row.id, "recordingEnd", QJsonValue(*row.end),
                    QStringLiteral("the recording lasts longer than a time can hold"));
            continue;
        }
        if (row.clip) {
            // A clip's first segment creates the entry at zero. Segments of 10000 ms and 5000 ms
            // bring their clip to 15000.
            qint64 &total = m_clipLengthMs[*row.clip];
            total = checkedSum(total, *length).value_or(std::numeric_limits<qint64>::max());
        }
    }
    return {};
}

void Checker::checkSegmentFiles()
{
    for (const SegmentRow &row : m_segments) {
        if (row.damaged)
            continue;
        // Null in the report for a segment that belongs to no clip.
        const QJsonValue clip = row.clip ? QJsonValue(*row.clip) : QJsonValue();
        // A copied file is looked for only inside the library, a referenced one where it was
        // recorded.
        const auto placed = [&](const QString &stored) {
            // Copied files are stored as folder and name, hence a depth of 2. Referenced paths are
            // marked Inside without being tested, so they can be reported as missing but never as
            // outside.
            return row.isCopied ? place(stored, 2)
                                : Placement{Where::Inside, QDir::cleanPath(stored)};
        };
        // A proxy is only a faster stand-in: missing, it is reported; its header is not read.
        if (!row.proxyPath.isEmpty()) {
            // Handled apart from the recording: whatever is wrong with the proxy, the recording
            // below is still checked.
            const Placement proxy = placed(row.proxyPath);
            if (proxy.where == Where::Outside)
                outside(row.proxyPath, "Segment", row.id, "proxyPath");
            else if (proxy.path.isEmpty() || !QFileInfo(proxy.path).isFile())
                m_missing.append(QJsonObject{{QStringLiteral("segment"), row.id},
                                             {QStringLiteral("clip"), clip},
                                             {QStringLiteral("path"), row.proxyPath},
                                             {QStringLiteral("proxy"), true}});
        }
        const Placement placement = placed(row.filePath);
        // A path leading out is reported and its file is not opened.
        if (placement.where == Where::Outside) {
            outside(row.filePath, "Segment", row.id, "filePath");
            continue;
        }
        const QString path = placement.path;
        const QJsonObject named{{QStringLiteral("segment"), row.id},
                                {QStringLiteral("clip"), clip},
                                {QStringLiteral("path"), row.filePath}};
        const QFileInfo info(path);
        // An empty path covers a missing session folder. isFile() is also false for a directory,
        // so one in the file's place counts as missing.
        if (path.isEmpty() || !info.isFile()) {
            m_missing.append(named);
            continue;
        }
        // The store keeps no file size, but it keeps each recording's length, read from the
        // file's header at import: a file whose header no longer reads, or tells another
        // length, has changed since.
        QJsonObject changed = named;
        // Filled in ahead, but appended only if the header or the length turns out wrong.
        changed.insert(QStringLiteral("bytes"), info.size());
        const Result<media::AssetHeader> header = media::Asset::readHeader(path);
        if (!header.ok()) {
            changed.insert(QStringLiteral("problem"),
                           QStringLiteral("its header cannot be read: %1").arg(header.error()));
            m_changed.append(changed);
            continue;
        }
        // readSegments has already reported the missing time; without both there is no length to
        // compare.
        if (!row.start || !row.end)
            continue;
        const std::optional<qint64> stored = checkedDifference(*row.end, *row.start);
        if (!stored)
            continue;
        const qint64 storedMs = *stored;
        // A header may state any duration: one beyond what milliseconds hold is unknown.
        const qint64 fileMs = millisecondsIn(header->duration.seconds()).value_or(-1);
        // An unknown file length comes in as -1 and is written as "?" in the message.
        const std::optional<qint64> gap = checkedDifference(fileMs, storedMs);
        // With 12000 ms stored, a file of 12002 ms passes; one of 12004 ms is reported as "it
        // lasts 12.004 s, the store says 12.000 s".
        if (!gap || *gap > kSlackMs || *gap < -kSlackMs) {
            changed.insert(QStringLiteral("problem"),
                           QStringLiteral("it lasts %1 s, the store says %2 s")
                               .arg(fileMs < 0 ? QStringLiteral("?") : secondsText(fileMs),
                                    secondsText(storedMs)));
            m_changed.append(changed);
        }
    }
}

Result<> Checker::checkClipsAndMarkers()
{
    const auto timescaleOk = [&](const char *table, qint64 id, const char *column,
                                 qint64 timescale) {
        // Guards the divisions in unitsToMs: a zero timescale is reported here and must not reach
        // them.
        if (timescale > 0)
            return true;
        invalid(table, id, column, timescale, QStringLiteral("a timescale must be above zero"));
        return false;
    };
    // The stored units, as they are, against the clip's length.
    const auto withinClip = [&](const char *table, qint64 id, const char *column, qint64 units,
                                qint64 timescale, std::optional<qint64> clip) {
        // Converted with the row's own timescale. 6060 units at 600 are 10100 ms, so in a clip of
        // 10000 ms they are reported as "10.100 s lies after the clip's end at 10.000 s".
        const std::optional<qint64> held = unitsToMs(units, timescale);
        if (!held) {
            invalid(table, id, column, units,
                    QStringLiteral("%1 units of 1/%2 s lie beyond any time Tarnwick can hold")
                        .arg(units)
                        .arg(timescale));
            return;
        }
        const qint64 ms = *held;
        if (ms < 0) {
            invalid(table, id, column, units,
                    QStringLiteral("%1 s lies before the clip's start").arg(secondsText(ms)));
            return;
        }
        // Without a clip, or with one of unknown length, only the lower bound can be judged.
        if (!clip || !m_clipLengthMs.contains(*clip))
            return;
        const qint64 length = m_clipLengthMs.value(*clip);
        if (ms > length + kSlackMs)
            invalid(table, id, column, units,
                    QStringLiteral("%1 s lies after the clip's end at %2 s")
                        .arg(secondsText(ms), secondsText(length)));
    };

    const Result<> clips = readRows(Entity::Kind::Clip, [&](const ReadRow &row) {
        // A damaged row is reported once, and its other values are not looked at.
        if (!row.row.isValid()) {
            damaged(row);
            return;
        }
        const qint64 id = row.row.id();
        // These columns hold units of the timescale beside them, not seconds: 900 with a timescale
        // of 600 is 1.5 s. They are read with stored() to get the number before any correction.
        const qint64 in = row.stored("trimInSeconds");
        const qint64 inScale = row.stored("trimInTimescale");
        const qint64 out = row.stored("trimOutSeconds");
        const qint64 outScale = row.stored("trimOutTimescale");
        // Both are asked before either is used, so a row with two bad timescales is reported for
        // each.
        const bool inOk = timescaleOk("Clip", id, "trimInTimescale", inScale);
        const bool outOk = timescaleOk("Clip", id, "trimOutTimescale", outScale);
        if (inOk)
            withinClip("Clip", id, "trimInSeconds", in, inScale, id);
        if (outOk)
            withinClip("Clip", id, "trimOutSeconds", out, outScale, id);
        // Empty when the timescale is bad or the amount does not fit. That has been reported by
        // then, so the order of the trims is judged only when both times are known.
        const std::optional<qint64> inMs = inOk ? unitsToMs(in, inScale) : std::nullopt;
        const std::optional<qint64> outMs = outOk ? unitsToMs(out, outScale) : std::nullopt;
        if (inMs && outMs && *outMs < *inMs)
            invalid("Clip", id, "trimOutSeconds", out,
                    QStringLiteral("the trim ends before it starts"));
    });
    if (!clips.ok())
        return clips;
    return readRows(Entity::Kind::Marker, [&](const ReadRow &row) {
        if (!row.row.isValid()) {
            damaged(row);
            return;
        }
        // Checked like a trim, but against the clip the marker refers to rather than the row's own
        // id.
        const qint64 units = row.stored("timecodeSeconds");
        const qint64 scale = row.stored("timecodeTimescale");
        if (timescaleOk("Marker", row.row.id(), "timecodeTimescale", scale))
            withinClip("Marker", row.row.id(), "timecodeSeconds", units, scale,
                       row.reference("clip"));
    });
}

Result<> Checker::checkSessionFolders()
{
    // The session folders: those the projects name and any other of the form yyyy-MM-dd.
    std::map<QString, std::optional<qint64>> folders; // the session naming it, if one does
    // A damaged project is reported, yet its folder is still walked if the name could be read.
    const Result<> sessions = readRows(Entity::Kind::Project, [&](const ReadRow &row) {
        const QString name = row["libraryPath"].toString();
        if (!row.row.isValid())
            damaged(row);
        // emplace() keeps an existing entry. Rows come in id order, so the project with the lowest
        // id stands for a shared folder, and the date scan below cannot take its session away.
        if (!name.isEmpty())
            folders.emplace(name, row.row.id());
    });
    if (!sessions.ok())
        return sessions;
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // Folders that neither a project names nor have the date form are not looked into, so nothing
    // in them is called an orphan.
    for (const QString &name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (day.match(name).hasMatch())
            folders.emplace(name, std::nullopt);

    QSet<QString> named;
    // The camera's thumbnails lie beside the copied chapters under their base names, any case.
    QSet<QString> thumbnailBases;
    // Referenced files are left out, as their paths do not start from the library root.
    for (const SegmentRow &row : m_segments)
        if (row.isCopied && !row.filePath.isEmpty()) {
            // Cleaned so that the stored spelling matches the path built from folder and file name
            // below: "a/./b.MP4" becomes "a/b.MP4".
            const QString path = QDir::cleanPath(row.filePath);
            named.insert(path);
            if (!row.proxyPath.isEmpty())
                named.insert(QDir::cleanPath(row.proxyPath));
            // A dot before the last slash belongs to a folder's name, not to an extension.
            // "day/GX01.MP4" gives the base "DAY/GX01", which "day/GX01.thm" matches after losing
            // its four last characters.
            const qsizetype dot = path.lastIndexOf(u'.');
            if (dot > path.lastIndexOf(u'/'))
                thumbnailBases.insert(path.left(dot).toUpper());
        }
    const auto isThumbnail = [&thumbnailBases](const QString &path) {
        return path.endsWith(QStringLiteral(".THM"), Qt::CaseInsensitive) &&
               thumbnailBases.contains(path.chopped(4).toUpper());
    };

    // Two names can lead to one folder, through a link for example; its files must be listed once
    // only.
    QSet<QString> walked;
    for (const auto &[name, session] : folders) {
        const Placement placement = place(name, 1);
        if (placement.where == Where::Outside) {
            // A folder found by its date form has no row, so the null table makes outside() report
            // the path alone.
            outside(name, session ? "Project" : nullptr, session, "libraryPath");
            continue;
        }
        const QString folder = placement.path;
        if (placement.where == Where::Missing || walked.contains(folder))
            continue;
        walked.insert(folder);
        QList<FileEntry> files;
        // place() has already replaced a link by its target, so O_NOFOLLOW does not get in the way
        // of a session folder that is a link into the library.
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            listFiles(fd, {}, &files);
        // Held back from the report until the removal below has run, because only then is it known
        // which ones are gone.
        QList<std::pair<QJsonObject, QByteArray>> temporary; // entry, full path
        for (const FileEntry &file : files) {
            // Built from the stored folder name, so it compares directly with the paths in named.
            // A file whose name isKeptByQt refuses is listed as an orphan without that comparison.
            const QByteArray relative = QFile::encodeName(name) + '/' + file.relative;
            const QJsonObject entry{{QStringLiteral("path"), importing::displayPath(relative)},
                                    {QStringLiteral("bytes"), file.bytes}};
            // Copies write their temporary files beside their final names only.
            if (!file.relative.contains('/') &&
                importing::isTemporaryFileName(QFile::decodeName(file.relative)))
                temporary.append({entry, QFile::encodeName(folder) + '/' + file.relative});
            else if (!importing::isKeptByQt(relative) ||
                     (!named.contains(QFile::decodeName(relative)) &&
                      !isThumbnail(QFile::decodeName(relative))))
                m_orphans.append(entry);
        }
        // Only files no running copy holds go; the report tells which did.
        if (m_repair && !temporary.isEmpty())
            m_removed += importing::removeStaleTemporaryFiles(folder);
        for (auto &[entry, path] : temporary) {
            // Asked of the disk file by file, since removeStaleTemporaryFiles returns only a
            // count. Without repair the entry has no "removed" field at all.
            if (m_repair) {
                struct stat status {};
                entry.insert(QStringLiteral("removed"), ::lstat(path.constData(), &status) != 0);
            }
            m_temporary.append(entry);
        }
    }
    return {};
}

void Checker::invalid(const char *table, qint64 id, const char *column, const QJsonValue &value,
                      const QString &problem)
{
    // All five fields are present in each entry; the value is null where there is none to show.
    m_invalid.append(QJsonObject{{QStringLiteral("table"), QLatin1String(table)},
                                 {QStringLiteral("id"), id},
                                 {QStringLiteral("column"), QLatin1String(column)},
                                 {QStringLiteral("value"), value},
                                 {QStringLiteral("problem"), problem}});
}

void Checker::damaged(const ReadRow &row)
{
    // Kept in a variable so that the pointer passed on stays valid through the call.
    const QByteArray field = row.row.damagedField().toUtf8();
    invalid(row.table.name, row.row.id(), field.constData(),
            storedValue(row.statement, row.row.damagedColumn()), row.row.error());
}

void Checker::outside(const QString &path, const char *table, std::optional<qint64> id,
                      const char *column)
{
    QJsonObject entry{{QStringLiteral("path"), path},
                      {QStringLiteral("problem"), QStringLiteral("leads outside the library")}};
    // Row details are added only when a table and an id are both known.
    if (table && id) {
        entry.insert(QStringLiteral("table"), QLatin1String(table));
        entry.insert(QStringLiteral("id"), *id);
        entry.insert(QStringLiteral("column"), QLatin1String(column));
    }
    m_outside.append(entry);
}

bool Checker::isBelowRoot(const QString &canonical) const
{
    // The added slash keeps a sibling such as "/a/lib2" from passing as below "/a/lib". The root
    // itself is not below itself either.
    return !m_canonicalRoot.isEmpty() && canonical.startsWith(m_canonicalRoot + QLatin1Char('/'));
}

Checker::Placement Checker::place(const QString &stored, int depth) const
{
    // An empty answer only says that the path was refused; the block below finds out whether it
    // leads out or its folder is gone.
    const QString entry = entryInsideLibrary(m_root, stored, depth);
    if (entry.isEmpty()) {
        // Refused by the library's rule: the path leads out, or a folder on its way is not
        // there (a session folder removed by hand).
        QStringList parts;
        // Empty and "." parts name nothing and must not count toward the depth.
        for (const QString &part : stored.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            if (part != QLatin1String("."))
                parts << part;
        // Fewer parts than the depth means the path cannot have the expected form: "a.MP4" at
        // depth 2 has one part and is Outside.
        if (QDir::isAbsolutePath(stored) || parts.contains(QStringLiteral("..")) ||
            parts.size() < depth)
            return {Where::Outside, {}};
        // Only the folder holding the entry is tested. For "day/a.MP4" with "day" removed, nothing
        // resolves and the answer is Missing; if the folder is there, the refusal stands as
        // Outside.
        parts.removeLast();
        const QString folder = m_canonicalRoot + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        return {QFileInfo(folder).canonicalFilePath().isEmpty() ? Where::Missing : Where::Outside,
                {}};
    }
    // The rule names a link itself; what is read through it must lie inside as well.
    struct stat status {};
    // A file that does not exist fails lstat() and is returned as Inside below; finding it absent
    // is left to the caller.
    if (::lstat(QFile::encodeName(entry).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // Empty for a link whose target does not exist.
        const QString target = QFileInfo(entry).canonicalFilePath();
        if (target.isEmpty())
            return {Where::Missing, {}};
        if (!isBelowRoot(target))
            return {Where::Outside, {}};
        // The target is returned in place of the link, so callers open exactly what was tested.
        return {Where::Inside, target};
    }
    return {Where::Inside, entry};
}

} // namespace

Result<LibraryCheck> checkLibrary(const QString &libraryRoot, bool repair)
{
    return Checker(libraryRoot, repair).run();
}

} // namespace tarnwick::cli
