/*
 * Checks a library's database against the files in its folder and turns the differences into a
 * JSON report with a one-line summary. checkLibrary builds one Checker, whose run opens the store
 * and calls the check steps in turn; each step appends its findings to the member arrays, from
 * which run assembles the report. readSegments has to come before the three steps after it, since
 * they use the segment rows and clip lengths it gathers. An SQL failure in a step is thrown as
 * StoreError and ends the run with an error instead of a report. Files are deleted only in repair
 * mode.
 */
#include "cli/LibraryCheck.h"

#include "import/DurableCopy.h"
#include "import/NativeNames.h"
#include "media/Asset.h"
#include "model/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarnwick::cli {

namespace {

// Stored milliseconds become units of 1/600 s truncated: one unit and a millisecond of slack.
constexpr qint64 kSlackMs = 3;

// sqlite3_close_v2 puts off the real closing until the last statement on the connection is
// finalized, so the order in which the two kinds of handle are destroyed does not matter.
struct DatabaseCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Thrown by query and caught in Checker::run, so a check step needs no error handling of its own
// and none of its half-gathered findings reach the caller.
class StoreError {
public:
    QString text;
};

// Copies the message at once: SQLite owns the text, and the next call on the connection may
// overwrite it.
QString messageOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Runs a query, handing each row to the visitor.
void query(sqlite3 *db, const char *sql, const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw StoreError{messageOf(db)};
    // Takes ownership before the first row is visited, so the statement is finalized even when the
    // visitor throws. A failed prepare leaves raw null, so the throw above leaks nothing.
    const Statement statement(raw);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    // The loop also ends on a lock that outlasts the timeout or on a damaged page. Only
    // SQLITE_DONE means that every row was seen; anything else throws, so a partial read is not
    // taken for a full one.
    if (rc != SQLITE_DONE)
        throw StoreError{messageOf(db)};
}

// sqlite3_column_int64 alone reads NULL as 0, which is also a valid time; the empty optional keeps
// the two apart.
std::optional<qint64> integerAt(sqlite3_stmt *s, int column)
{
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(s, column);
}

// For NULL SQLite returns a null pointer, which fromUtf8 turns into a null string, so callers need
// only test isEmpty.
QString textAt(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)));
}

struct SegmentRow {
    qint64 id = 0;
    // Unset when the column is NULL; such a segment adds to no clip's length and is reported with
    // a null clip.
    std::optional<qint64> clip;
    QString filePath;
    // Start and end are in milliseconds, and either may be NULL in the store.
    std::optional<qint64> start;
    std::optional<qint64> end;
    // When true, filePath and proxyPath are relative to the library root; when false they are used
    // as they stand.
    bool isCopied = true;
    QString proxyPath; // empty without a proxy, and in libraries older than the field
};

struct FileEntry {
    QByteArray relative; // below the session folder
    qint64 bytes = 0;
};

// Regular files below a folder by their bytes, hidden ones included.
void listFiles(const QByteArray &folder, const QByteArray &relative, QList<FileEntry> *into)
{
    struct DirCloser {
        void operator()(DIR *d) const { ::closedir(d); }
    };
    // A folder that does not exist or cannot be read yields no entries and no error, so a project
    // may name a folder that is gone.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    if (!dir)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    // readdir promises no order; sorting by bytes makes two reports on the same folder list files
    // alike.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        const QByteArray path = folder + '/' + name;
        const QByteArray inner = relative.isEmpty() ? name : relative + '/' + name;
        // lstat does not follow symbolic links: a link to a folder is listed as an entry of its
        // own, with the link's own size, and the recursion can neither loop nor leave the library
        // through it.
        struct stat status {};
        // A file that vanished after readdir named it, such as a temporary file just renamed, is
        // passed over.
        if (::lstat(path.constData(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            listFiles(path, inner, into);
        else
            into->append({inner, qint64(status.st_size)});
    }
}

// Three decimals keep every millisecond: 12345 becomes 12.345.
QString secondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

// Serves a single run: the arrays and totals start empty and are not reset, so a second run on the
// same object would add to the first one's findings.
class Checker {
public:
    Checker(QString root, bool repair) : m_root(std::move(root)), m_repair(repair) {}

    LibraryCheckResult run();

private:
    void checkIntegrity();
    void readSegments();
    void checkSegmentFiles();
    void checkClipsAndMarkers();
    void checkSessionFolders();
    void invalid(const char *table, qint64 id, const char *column, const QJsonValue &value,
                 const QString &problem);

    QString m_root;
    bool m_repair;
    Database m_db;

    QList<SegmentRow> m_segments;
    // Has an entry only for clips with at least one segment whose times are valid; for other clips
    // the length is unknown and no upper limit is tested.
    QHash<qint64, qint64> m_clipLengthMs; // clip id → its segments' stored length

    // The rows of SQLite's integrity check as text: one row reading ok when the store is sound,
    // otherwise one per problem.
    QJsonArray m_integrity;
    QJsonArray m_missing;
    QJsonArray m_changed;
    QJsonArray m_invalid;
    QJsonArray m_orphans;
    QJsonArray m_temporary;
    int m_removed = 0;
};

// Either error is set and the report and summary stay empty, or error is empty and both are
// filled. Findings are not errors: they only make clean false.
LibraryCheckResult Checker::run()
{
    LibraryCheckResult result;
    const QString storePath = ProjectStore::storePath(m_root);
    if (!QFileInfo(storePath).isFile()) {
        result.error = QStringLiteral("There is no library in “%1”: “%2” is missing.")
                           .arg(m_root, QLatin1String(ProjectStore::kStoreFileName));
        return result;
    }
    // A read-only connection to a write-ahead-logged store creates its -wal and -shm files
    // when they are not there. They are missing only when no connection holds the store, and
    // then everything is in the main file: it is read as immutable, which creates nothing.
    QByteArray uri = QUrl::fromLocalFile(storePath).toEncoded();
    // The path is percent-encoded by now, so a question mark in a folder name cannot be mistaken
    // for the start of the parameters added here.
    if (!QFileInfo::exists(storePath + QStringLiteral("-wal")))
        uri += "?immutable=1";
    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(uri.constData(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Done before rc is tested, because SQLite usually hands out a connection even when opening
    // fails, and that one must be closed too.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        // The connection is null only when SQLite could not allocate it; the general text for the
        // code then takes the place of the connection's own message.
        result.error =
            QStringLiteral("“%1” could not be opened: %2")
                .arg(storePath, raw ? messageOf(raw) : QString::fromUtf8(sqlite3_errstr(rc)));
        return result;
    }
    // If another connection holds a conflicting lock, a read is retried for up to five seconds
    // before it fails as a StoreError.
    sqlite3_busy_timeout(raw, 5000);
    try {
        checkIntegrity();
        readSegments();
        checkSegmentFiles();
        checkClipsAndMarkers();
        checkSessionFolders();
    } catch (const StoreError &e) {
        result.error = QStringLiteral("“%1” could not be read: %2").arg(storePath, e.text);
        return result;
    }

    // Compares the whole array, so an extra row or no row at all counts as failure. Rows with a
    // missing owner do not show here; they are among the invalid values.
    const bool storeOk = m_integrity == QJsonArray{QStringLiteral("ok")};
    // Temporary files count as found even when repair has just removed them, so a repairing run
    // that met some is not clean; the next run can be.
    result.clean = storeOk && m_missing.isEmpty() && m_changed.isEmpty() && m_invalid.isEmpty() &&
                   m_orphans.isEmpty() && m_temporary.isEmpty();
    result.report = QJsonObject{
        {QStringLiteral("library"), m_root},
        {QStringLiteral("clean"), result.clean},
        {QStringLiteral("integrityCheck"), m_integrity},
        {QStringLiteral("missingFiles"), m_missing},
        {QStringLiteral("changedFiles"), m_changed},
        {QStringLiteral("orphanFiles"), m_orphans},
        {QStringLiteral("temporaryFiles"), m_temporary},
        {QStringLiteral("invalidValues"), m_invalid},
        {QStringLiteral("repaired"), m_repair},
    };
    if (result.clean) {
        result.summary = QStringLiteral("check: the library in “%1” is sound.").arg(m_root);
    } else {
        QStringList parts;
        if (!storeOk)
            parts << QStringLiteral("the store fails its integrity check");
        // Adds a part only for a list with entries. One missing file and two orphans give “check:
        // 1 missing file, 2 files no row names”.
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
        result.summary = QStringLiteral("check: %1").arg(parts.join(QStringLiteral(", ")));
        if (m_repair)
            result.summary += QStringLiteral("; removed %1 of the temporary files").arg(m_removed);
    }
    return result;
}

// Integrity comes first, so that damage SQLite can describe is recorded before the other steps
// rely on the tables.
void Checker::checkIntegrity()
{
    query(m_db.get(), "PRAGMA integrity_check",
          [&](sqlite3_stmt *s) { m_integrity.append(textAt(s, 0)); });
    // Rows whose owner is gone: foreign keys are not enforced on every connection.
    query(m_db.get(), "PRAGMA foreign_key_check", [&](sqlite3_stmt *s) {
        const QString table = textAt(s, 0);
        const QString parent = textAt(s, 2);
        invalid(table.toUtf8().constData(), sqlite3_column_int64(s, 1),
                parent.toLower().toUtf8().constData(), QJsonValue(),
                QStringLiteral("names a %1 row that does not exist").arg(parent));
    });
}

// Fills m_segments in id order, then adds up the clip lengths. Rows with bad times stay in the
// list, so their files are still looked for and still count as named.
void Checker::readSegments()
{
    // Libraries written before proxies have no proxy column; they are checked unchanged.
    bool hasProxies = false;
    // Asked beforehand because a SELECT naming a column that does not exist fails to prepare,
    // which would end the whole check.
    query(m_db.get(), "SELECT count(*) FROM pragma_table_info('Segment') WHERE name = 'proxyPath'",
          [&](sqlite3_stmt *s) { hasProxies = sqlite3_column_int64(s, 0) > 0; });
    // Both forms return seven columns, the older one with an empty text as the last, so a single
    // visitor reads either.
    query(m_db.get(),
          hasProxies ? "SELECT id, clip, filePath, recordingStart, recordingEnd, isCopied, "
                       "proxyPath FROM Segment ORDER BY id"
                     : "SELECT id, clip, filePath, recordingStart, recordingEnd, isCopied, '' "
                       "FROM Segment ORDER BY id",
          [&](sqlite3_stmt *s) {
              SegmentRow row;
              row.id = sqlite3_column_int64(s, 0);
              row.clip = integerAt(s, 1);
              row.filePath = textAt(s, 2);
              row.start = integerAt(s, 3);
              row.end = integerAt(s, 4);
              row.isCopied = sqlite3_column_int64(s, 5) != 0;
              row.proxyPath = textAt(s, 6);
              m_segments.append(row);
          });
    for (const SegmentRow &row : m_segments) {
        // Equal start and end pass as a recording of zero length. A row that fails is reported and
        // left out of its clip's length.
        if (!row.start || !row.end || *row.end < *row.start) {
            invalid("Segment", row.id, "recordingEnd",
                    row.end ? QJsonValue(*row.end) : QJsonValue(),
                    QStringLiteral("the recording must end at or after its start"));
            continue;
        }
        // A clip may span several segments: lengths of 60000 and 45500 ms give it 105500 ms. The
        // first += creates the entry at zero.
        if (row.clip)
            m_clipLengthMs[*row.clip] += *row.end - *row.start;
    }
}

void Checker::checkSegmentFiles()
{
    for (const SegmentRow &row : m_segments) {
        // A proxy is only a faster stand-in: missing, it is reported; its header is not read.
        if (!row.proxyPath.isEmpty()) {
            // The full path serves only the lookup; the report gives the path as stored.
            const QString proxy =
                row.isCopied ? QDir(m_root).filePath(row.proxyPath) : row.proxyPath;
            // This does not end the work on the segment: its main file is checked next, so one
            // segment can add two entries, told apart by the proxy key.
            if (!QFileInfo(proxy).isFile())
                m_missing.append(QJsonObject{
                    {QStringLiteral("segment"), row.id},
                    {QStringLiteral("clip"), row.clip ? QJsonValue(*row.clip) : QJsonValue()},
                    {QStringLiteral("path"), row.proxyPath},
                    {QStringLiteral("proxy"), true}});
        }
        const QString path = row.isCopied ? QDir(m_root).filePath(row.filePath) : row.filePath;
        const QJsonObject named{
            {QStringLiteral("segment"), row.id},
            {QStringLiteral("clip"), row.clip ? QJsonValue(*row.clip) : QJsonValue()},
            {QStringLiteral("path"), row.filePath}};
        const QFileInfo info(path);
        // A folder at that path counts as missing too, as only a regular file, or a link to one,
        // passes.
        if (!info.isFile()) {
            m_missing.append(named);
            continue;
        }
        // The store keeps no file size, but it keeps each recording's length, read from the
        // file's header at import: a file whose header no longer reads, or tells another
        // length, has changed since.
        QJsonObject changed = named;
        changed.insert(QStringLiteral("bytes"), info.size());
        const media::Loaded<media::AssetHeader> header = media::Asset::readHeader(path);
        if (!header.ok()) {
            changed.insert(QStringLiteral("problem"),
                           QStringLiteral("its header cannot be read: %1").arg(header.error));
            m_changed.append(changed);
            continue;
        }
        // Without both times there is nothing to compare. readSegments has already reported the
        // row, and by this point the header is known to be readable.
        if (!row.start || !row.end)
            continue;
        const qint64 storedMs = *row.end - *row.start;
        const double seconds = header.value->duration.seconds();
        // Rounding a duration that is not finite has no defined result, so -1 marks it as unknown
        // and the message shows a question mark.
        const qint64 fileMs = std::isfinite(seconds) ? std::llround(seconds * 1000.0) : -1;
        // A header of 12.3456 s rounds to 12346 ms: a stored 12343 differs by 3 and passes, 12342
        // differs by 4 and is reported.
        if (std::llabs(fileMs - storedMs) > kSlackMs) {
            changed.insert(QStringLiteral("problem"),
                           QStringLiteral("it lasts %1 s, the store says %2 s")
                               .arg(fileMs < 0 ? QStringLiteral("?") : secondsText(fileMs),
                                    secondsText(storedMs)));
            m_changed.append(changed);
        }
    }
}

// Tests the trims and markers as stored. A timescale is tested before its value is converted,
// because toMs divides by it.
void Checker::checkClipsAndMarkers()
{
    const auto timescaleOk = [&](const char *table, qint64 id, const char *column,
                                 qint64 timescale) {
        if (timescale > 0)
            return true;
        invalid(table, id, column, timescale, QStringLiteral("a timescale must be above zero"));
        return false;
    };
    // The product is formed in floating point, so large units cannot overflow a qint64 before the
    // division. The result is cut towards zero: 1001 units at 600 are 1668.33 ms and become 1668.
    const auto toMs = [](qint64 units, qint64 timescale) {
        return static_cast<qint64>(static_cast<long double>(units) * 1000 / timescale);
    };
    // The stored units, as they are, against the clip's length.
    const auto withinClip = [&](const char *table, qint64 id, const char *column, qint64 units,
                                qint64 timescale, std::optional<qint64> clip) {
        const qint64 ms = toMs(units, timescale);
        // Returns after the report, so one value is not judged against both ends.
        if (ms < 0) {
            invalid(table, id, column, units,
                    QStringLiteral("%1 s lies before the clip's start").arg(secondsText(ms)));
            return;
        }
        // A marker without a clip, or a clip without a valid segment, has no known end to compare
        // with.
        if (!clip || !m_clipLengthMs.contains(*clip))
            return;
        const qint64 length = m_clipLengthMs.value(*clip);
        // With a clip of 10000 ms, 10003 still passes and 10004 is reported.
        if (ms > length + kSlackMs)
            invalid(table, id, column, units,
                    QStringLiteral("%1 s lies after the clip's end at %2 s")
                        .arg(secondsText(ms), secondsText(length)));
    };

    query(m_db.get(),
          "SELECT id, trimInSeconds, trimInTimescale, trimOutSeconds, trimOutTimescale FROM Clip "
          "ORDER BY id",
          [&](sqlite3_stmt *s) {
              // A NULL in any of these columns reads as 0: as a value it means the clip's start,
              // as a timescale it is reported.
              const qint64 id = sqlite3_column_int64(s, 0);
              const qint64 in = sqlite3_column_int64(s, 1);
              const qint64 inScale = sqlite3_column_int64(s, 2);
              const qint64 out = sqlite3_column_int64(s, 3);
              const qint64 outScale = sqlite3_column_int64(s, 4);
              const bool inOk = timescaleOk("Clip", id, "trimInTimescale", inScale);
              // Evaluated whatever inOk says, so two bad timescales give two entries.
              const bool outOk = timescaleOk("Clip", id, "trimOutTimescale", outScale);
              if (inOk)
                  withinClip("Clip", id, "trimInSeconds", in, inScale, id);
              if (outOk)
                  withinClip("Clip", id, "trimOutSeconds", out, outScale, id);
              // Compared in milliseconds because the two scales may differ: in at 600/600 is 1000
              // ms and out at 900/1000 is 900 ms, so the trim is reported although 900 is the
              // larger number. Equal times pass.
              if (inOk && outOk && toMs(out, outScale) < toMs(in, inScale))
                  invalid("Clip", id, "trimOutSeconds", out,
                          QStringLiteral("the trim ends before it starts"));
          });
    query(m_db.get(), "SELECT id, clip, timecodeSeconds, timecodeTimescale FROM Marker ORDER BY id",
          [&](sqlite3_stmt *s) {
              const qint64 id = sqlite3_column_int64(s, 0);
              const std::optional<qint64> clip = integerAt(s, 1);
              const qint64 units = sqlite3_column_int64(s, 2);
              const qint64 scale = sqlite3_column_int64(s, 3);
              if (timescaleOk("Marker", id, "timecodeTimescale", scale))
                  withinClip("Marker", id, "timecodeSeconds", units, scale, clip);
          });
}

// Sorts each file in the session folders into temporary, orphaned or accounted for; only the first
// two are reported. Other folders in the library root are not looked into.
void Checker::checkSessionFolders()
{
    // The session folders: those the projects name and any other of the form yyyy-MM-dd.
    std::map<QString, bool> folders;
    query(m_db.get(), "SELECT libraryPath FROM Project", [&](sqlite3_stmt *s) {
        const QString name = textAt(s, 0);
        // The map's keys do the work: a folder both named by a project and shaped like a date is
        // visited once, and folders come in name order. The value is not used.
        if (!name.isEmpty())
            folders[name] = true;
    });
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    for (const QString &name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (day.match(name).hasMatch())
            folders[name] = true;

    // Paths relative to the library root, in the same form as the listing below builds them.
    // Cleaning removes doubled slashes and dot segments that would spoil the comparison.
    QSet<QString> named;
    // The camera's thumbnails lie beside the copied chapters under their base names, any case.
    QSet<QString> thumbnailBases;
    for (const SegmentRow &row : m_segments)
        if (row.isCopied) {
            const QString path = QDir::cleanPath(row.filePath);
            named.insert(path);
            if (!row.proxyPath.isEmpty())
                named.insert(QDir::cleanPath(row.proxyPath));
            const qsizetype dot = path.lastIndexOf(u'.');
            // A dot counts as the start of an extension only after the last slash, so one in a
            // folder name is left alone. With neither dot nor slash both are -1 and nothing is
            // inserted.
            if (dot > path.lastIndexOf(u'/'))
                thumbnailBases.insert(path.left(dot).toUpper());
        }
    // For a copied session/GX010012.MP4 the base is SESSION/GX010012, so session/gx010012.thm is
    // accepted; without such a chapter beside it a thumbnail is an orphan.
    const auto isThumbnail = [&thumbnailBases](const QString &path) {
        return path.endsWith(QStringLiteral(".THM"), Qt::CaseInsensitive) &&
               thumbnailBases.contains(path.chopped(4).toUpper());
    };

    for (const auto &[name, unused] : folders) {
        const QString folder = QDir(m_root).filePath(name);
        QList<FileEntry> files;
        listFiles(QFile::encodeName(folder), {}, &files);
        // The entries wait here until the removal below is over, since only then is it known which
        // files went.
        QList<std::pair<QJsonObject, QByteArray>> temporary; // entry, full path
        for (const FileEntry &file : files) {
            // Kept as bytes as long as possible: a name may hold bytes that do not survive
            // decoding to a QString, and such a file could not be matched with a stored path.
            const QByteArray relative = QFile::encodeName(name) + '/' + file.relative;
            const QJsonObject entry{{QStringLiteral("path"), displayPath(relative)},
                                    {QStringLiteral("bytes"), file.bytes}};
            // Copies write their temporary files beside their final names only.
            if (!file.relative.contains('/') &&
                isTemporaryFileName(QFile::decodeName(file.relative)))
                temporary.append({entry, QFile::encodeName(folder) + '/' + file.relative});
            else if (!isKeptByQt(relative) || (!named.contains(QFile::decodeName(relative)) &&
                                               !isThumbnail(QFile::decodeName(relative))))
                m_orphans.append(entry);
        }
        // Only files no running copy holds go; the report tells which did.
        if (m_repair && !temporary.isEmpty())
            m_removed += removeStaleTemporaryFiles(folder);
        // Without repair the entries have no removed key at all, rather than a false one.
        for (auto &[entry, path] : temporary) {
            if (m_repair) {
                struct stat status {};
                // removeStaleTemporaryFiles tells only how many files went, so each path is looked
                // up again: a failing lstat is taken as removed, a file still there gets false.
                entry.insert(QStringLiteral("removed"), ::lstat(path.constData(), &status) != 0);
            }
            m_temporary.append(entry);
        }
    }
}

// Table and column names are turned into JSON strings before this returns, so callers may pass
// pointers into temporaries. A null value means there was none to show.
void Checker::invalid(const char *table, qint64 id, const char *column, const QJsonValue &value,
                      const QString &problem)
{
    m_invalid.append(QJsonObject{{QStringLiteral("table"), QLatin1String(table)},
                                 {QStringLiteral("id"), id},
                                 {QStringLiteral("column"), QLatin1String(column)},
                                 {QStringLiteral("value"), value},
                                 {QStringLiteral("problem"), problem}});
}

} // namespace

// The Checker is a temporary, so the connection is closed before the result reaches the caller.
LibraryCheckResult checkLibrary(const QString &libraryRoot, bool repair)
{
    return Checker(libraryRoot, repair).run();
}

} // namespace tarnwick::cli
