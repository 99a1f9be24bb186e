/*
 * Reads a library's SQLite store and writes its sessions, with their clips, segments and markers,
 * as one JSON document. Listing prepares its three per-session queries once, reads the sessions
 * into memory, then takes each in turn: clips first, then the segments and markers, which find
 * their clip through clipAt. Segments and markers become JSON text as they are read and keep a
 * sort key beside it, so sorting moves finished text. A row that cannot be read is noted in
 * m_damage and the listing goes on; an SQLite error ends it and leaves the JSON unclosed.
 */
#include "cli/SessionListing.h"

#include "colour/ColourParameters.h"

#include "cli/JsonText.h"
#include "model/MediaTime.h"
#include "model/ModelContainer.h"
#include "model/ProjectStatus.h"
#include "model/ProjectStore.h"
#include "model/SqliteStore.h"
#include "model/StoreFile.h"
#include "model/StoreRow.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <vector>

namespace tarnwick::cli {

namespace {

struct Session {
    qint64 id = 0;
    QDateTime date;
    QString libraryPath;
    QString status;
    bool archived = false;
};

// A finished JSON object, without a comma before or after it, because its place in the list is
// known only after sorting. The derived types add the key they are sorted by.
struct Piece {
    QByteArray text;
};

struct SegmentText : Piece {
    qint64 chapterIndex = 0;
};

struct MarkerText : Piece {
    MediaTime time;
};

// A clip stays in fields until appendSession, unlike its segments and markers, because those are
// still being added to it after its own row has been read.
struct ClipText {
    qint64 id = 0;
    qint64 order = 0;
    QString title;
    QString studentName;
    // Trim points keep the stored value and timescale apart. The columns named trimInSeconds and
    // trimOutSeconds supply the value, and appendTime writes both numbers without dividing one by
    // the other.
    qint64 trimIn = 0;
    qint32 trimInScale = 0;
    qint64 trimOut = 0;
    qint32 trimOutScale = 0;
    bool watched = false;
    QString colourMode;
    qint64 colourStrength = 100;
    QString colourParameters;
    std::vector<SegmentText> segments;
    std::vector<MarkerText> markers;
};

// One session's clips as read.
struct SessionClips {
    std::vector<ClipText> clips;
    // The places hold only while clips keeps its reading order. sortClips moves the clips, so no
    // lookup may follow it.
    QHash<qint64, size_t> clipAt; // a clip's id → its place in clips
    QString damage;               // the first row among them that cannot be read
};

// A column added after the first version, read as its default from a library older than it.
struct AddedColumn {
    const char *table;
    const char *name;
    // An SQL literal that goes into the SELECT as it stands, so a text default carries its own
    // single quotes.
    const char *missing;
};

// In the order the listing selects them.
const AddedColumn kAddedColumns[] = {
    {"Segment", "proxyPath", "''"},      {"Segment", "cameraModel", "''"},
    {"Segment", "cameraFirmware", "''"}, {"Segment", "cameraSerial", "''"},
    {"Marker", "isFromCamera", "0"},     {"Clip", "colourMode", "'auto'"},
    {"Clip", "colourStrength", "100"},   {"Clip", "colourParameters", "''"},
};

void appendChannels(QByteArray &out, const std::array<float, 3> &values)
{
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonDouble(out, double(values[i]));
    }
    out += ']';
}

// The clip's choice and what the analysis found; null parameters before it has run.
void appendColour(QByteArray &out, const ClipText &c)
{
    // Mode and strength are written whether or not the parameters parse; only the parameters
    // object gives way to null.
    const std::optional<colour::Parameters> p = colour::Parameters::fromText(c.colourParameters);
    out += "{\"mode\":";
    appendJsonString(out, c.colourMode);
    out += ",\"parameters\":";
    if (p) {
        out += "{\"high\":";
        appendChannels(out, p->high);
        out += ",\"low\":";
        appendChannels(out, p->low);
        out += ",\"redCompensation\":";
        appendJsonDouble(out, double(p->redCompensation));
        out += ",\"underwater\":";
        appendJsonBool(out, p->underwater);
        out += '}';
    } else {
        out += "null";
    }
    out += ",\"strength\":";
    appendJsonInteger(out, c.colourStrength);
    out += '}';
}

void appendTime(QByteArray &out, qint64 value, qint32 timescale)
{
    out += "{\"timescale\":";
    appendJsonInteger(out, timescale);
    out += ",\"value\":";
    appendJsonInteger(out, value);
    out += '}';
}

// Commas go between items only, so no items give [] and two give [a,b].
template <typename Text> void appendList(QByteArray &out, const std::vector<Text> &items)
{
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += items[i].text;
    }
    out += ']';
}

// Holds the state of one listing: the prepared queries and the damage found so far. run fills
// m_damage, so damage is asked for after it.
class Listing {
public:
    Listing(sqlite3 *db, StandardOutput &out) : m_db(db), m_out(out) {}
    // A failure leaves on out what was listed before it.
    Result<> run(const QString &library);
    // Each session, or session's clips, that could not be read, in the order of their ids.
    QStringList damage() const;

private:
    Result<> prepare(sqlite::Statement &into, const QByteArray &sql) const;
    Result<QByteArray> selected(const AddedColumn &column) const;
    Result<> prepareClipQueries();
    Result<std::vector<Session>> readSessions();
    Result<SessionClips> readClips(qint64 session);
    Result<> readClipRows(SessionClips &read);
    Result<> readSegments(SessionClips &read);
    Result<> readMarkers(SessionClips &read);
    void appendSession(QByteArray &out, const Session &s, const std::vector<ClipText> &clips);

    // Neither the connection nor the output is owned; both must outlive the Listing.
    sqlite3 *m_db;
    StandardOutput &m_out;
    // Prepared once by prepareClipQueries, then reset and bound to a new session's id by each
    // readClips.
    sqlite::Statement m_clips;
    sqlite::Statement m_segments;
    sqlite::Statement m_markers;
    std::map<qint64, QString> m_damage; // by the session's id
};

// Replaces whatever statement the target held. After a failure the target holds an invalid one,
// which must not be stepped.
Result<> Listing::prepare(sqlite::Statement &into, const QByteArray &sql) const
{
    into = sqlite::Statement(m_db, sql.constData());
    if (!into.isValid())
        return Failure{into.error()};
    return {};
}

// The column itself, or its default where the store has not got it.
Result<QByteArray> Listing::selected(const AddedColumn &column) const
{
    // The table and column names are spliced into the SQL, which is fine only because they come
    // from the constants in kAddedColumns.
    sqlite::Statement count;
    const Result<> prepared =
        prepare(count, QByteArray("SELECT count(*) FROM pragma_table_info('") + column.table +
                           "') WHERE name = '" + column.name + "'");
    if (!prepared.ok())
        return Failure{prepared.error()};
    // A bare count(*) gives one row even when nothing matches, so a step without a row is an error
    // and not a missing column.
    if (count.step() != SQLITE_ROW)
        return Failure{sqlite::errorMessage(m_db)};
    // The name is qualified by its table because the segment and marker queries join Clip.
    return count.int64(0) > 0 ? QByteArray(column.table) + '.' + column.name
                              : QByteArray(column.missing);
}

// Builds the queries to fit the columns this store has. A missing column is replaced by its
// default in the same position, so the readers can use fixed column numbers for old and new
// libraries alike. A Clip table without the three colour columns, for example, is asked for
// 'auto', 100, '' in their place.
Result<> Listing::prepareClipQueries()
{
    std::map<QByteArray, QByteArrayList> added; // by table, as selected
    for (const AddedColumn &column : kAddedColumns) {
        const Result<QByteArray> chosen = selected(column);
        if (!chosen.ok())
            return Failure{chosen.error()};
        // Keeps the order of kAddedColumns within each table. Reordering the entries of one table
        // shifts the column numbers used in its read method.
        added[column.table] << *chosen;
    }
    const auto addedTo = [&](const char *table) { return added[table].join(", "); };
    // The added columns follow the ten fixed ones, numbered 0 to 9, so the colour columns are 10
    // to 12. ORDER BY id settles which damaged row is met first and how clips of equal order are
    // listed.
    const Result<> clips =
        prepare(m_clips, "SELECT id, title, studentName, trimInSeconds, trimInTimescale, "
                         "trimOutSeconds, trimOutTimescale, watchState, \"order\", project, " +
                             addedTo("Clip") + " FROM Clip WHERE project = ?1 ORDER BY id");
    if (!clips.ok())
        return clips;
    // Segments have no project of their own here; the join finds the session through their clip.
    // One query so covers all clips of the session, and the added columns are 10 to 13.
    const Result<> segments = prepare(
        m_segments,
        "SELECT Segment.id, Segment.filePath, Segment.recordingStart, Segment.recordingEnd, "
        "Segment.chapterIndex, Segment.videoCodecType, Segment.audioSampleRate, "
        "Segment.audioChannelCount, Segment.isCopied, Segment.clip, " +
            addedTo("Segment") +
            " FROM Segment JOIN Clip ON Segment.clip = Clip.id WHERE Clip.project = ?1 "
            "ORDER BY Segment.id");
    if (!segments.ok())
        return segments;
    return prepare(m_markers,
                   "SELECT Marker.id, Marker.timecodeSeconds, Marker.timecodeTimescale, "
                   "Marker.noteText, Marker.clip, " +
                       addedTo("Marker") +
                       " FROM Marker JOIN Clip ON Marker.clip = Clip.id WHERE Clip.project = ?1 "
                       "ORDER BY Marker.id");
}

// Reads every session before any clips are read. An unreadable row costs only that session, while
// an SQLite error fails the whole call.
Result<std::vector<Session>> Listing::readSessions()
{
    sqlite::Statement s;
    const Result<> prepared =
        prepare(s, "SELECT id, date, libraryPath, status, isArchived FROM Project");
    if (!prepared.ok())
        return Failure{prepared.error()};
    std::vector<Session> sessions;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        StoredRow row(s, "Project", {"id", "date", "libraryPath", "status", "isArchived"});
        Session session;
        session.id = row.id();
        session.date = row.time(1);
        session.libraryPath = row.text(2);
        const QString status = row.text(3);
        session.archived = row.boolean(4);
        // Asked once, after all columns have been fetched, so one check covers the whole row
        // before any of it is used.
        if (!row.isValid()) {
            m_damage.emplace(row.id(), row.error());
            continue;
        }
        // A status text that is not recognised is listed as Review and does not count as damage.
        session.status =
            projectStatusText(projectStatusFromText(status).value_or(ProjectStatus::Review));
        sessions.push_back(std::move(session));
    }
    // The loop also ends on an error. Only SQLITE_DONE means that all rows were seen, so without
    // this check a broken read would pass for a short list.
    if (rc != SQLITE_DONE)
        return Failure{sqlite::errorMessage(m_db)};
    // Newest first, and the lower id first among sessions of the same date, which keeps the output
    // the same from run to run.
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session &a, const Session &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id < b.id;
    });
    return sessions;
}

// Runs the three queries for one session. The result is a Failure on an SQLite error, but an
// ordinary value with damage set when a row cannot be read; the caller must then discard the
// clips, which may be incomplete.
Result<SessionClips> Listing::readClips(qint64 session)
{
    // The reset comes before the bind because SQLite refuses to bind to a statement that has been
    // stepped and not reset. A reset keeps the old binding, so each statement needs the new id.
    for (sqlite::Statement *s : {&m_clips, &m_segments, &m_markers}) {
        s->reset();
        s->bind(1, session);
    }
    // Reading may stop halfway through a statement, on damage or failure. The reset on every way
    // out keeps it from staying active, which would hold its read open.
    const auto finish = qScopeGuard([&] {
        for (sqlite::Statement *s : {&m_clips, &m_segments, &m_markers})
            s->reset();
    });
    SessionClips read;
    // The clip rows must come first, since the other two look up clipAt. Damage in one part ends
    // the reading there, so the first damaged row is the one reported.
    for (const auto part :
         {&Listing::readClipRows, &Listing::readSegments, &Listing::readMarkers}) {
        if (const Result<> done = (this->*part)(read); !done.ok())
            return Failure{done.error()};
        if (!read.damage.isEmpty())
            return read;
    }
    return read;
}

Result<> Listing::readClipRows(SessionClips &read)
{
    int rc;
    while ((rc = m_clips.step()) == SQLITE_ROW) {
        StoredRow row(m_clips, "Clip",
                      {"id", "title", "studentName", "trimInSeconds", "trimInTimescale",
                       "trimOutSeconds", "trimOutTimescale", "watchState", "order", "project",
                       "colourMode", "colourStrength", "colourParameters"});
        ClipText c;
        c.id = row.id();
        c.title = row.text(1);
        c.studentName = row.text(2);
        c.trimIn = row.integer(3);
        c.trimInScale = row.timescale(4);
        c.trimOut = row.integer(5);
        c.trimOutScale = row.timescale(6);
        c.watched = row.boolean(7);
        c.order = row.integer(8);
        // The value is not kept, as the WHERE clause has already fixed the project. The column is
        // still read through row, ahead of the validity check.
        row.reference(9);
        c.colourMode = row.text(10);
        c.colourStrength = row.integer(11);
        c.colourParameters = row.text(12);
        if (!row.isValid()) {
            read.damage = row.error();
            return {};
        }
        // The size before the push is the index the clip is about to get: 0 for the first, 1 for
        // the second.
        read.clipAt.insert(c.id, read.clips.size());
        read.clips.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE)
        return Failure{sqlite::errorMessage(m_db)};
    return {};
}

// Turns each segment row into its JSON text and hangs it on its clip. The keys are written in
// alphabetical order, the order in which QJsonObject would give them; a new key belongs in its
// sorted place.
Result<> Listing::readSegments(SessionClips &read)
{
    int rc;
    while ((rc = m_segments.step()) == SQLITE_ROW) {
        StoredRow row(m_segments, "Segment",
                      {"id", "filePath", "recordingStart", "recordingEnd", "chapterIndex",
                       "videoCodecType", "audioSampleRate", "audioChannelCount", "isCopied", "clip",
                       "proxyPath", "cameraModel", "cameraFirmware", "cameraSerial"});
        const QString filePath = row.text(1);
        // A moment is stored as a reference is: nothing, or a whole number.
        const std::optional<qint64> start = row.reference(2);
        const std::optional<qint64> end = row.reference(3);
        const qint64 chapter = row.integer(4);
        const QString codec = row.text(5);
        const double sampleRate = row.real(6);
        const qint64 channels = row.integer(7);
        const bool copied = row.boolean(8);
        const std::optional<qint64> clip = row.reference(9);
        const QString proxyPath = row.text(10);
        const QString cameraModel = row.text(11);
        const QString cameraFirmware = row.text(12);
        const QString cameraSerial = row.text(13);
        if (!row.isValid()) {
            read.damage = row.error();
            return {};
        }
        // A segment without a clip, or with one that was not read, is passed over and not
        // reported. The lookup comes after the validity check, so an unreadable row counts as
        // damage whatever clip it names.
        const auto at = clip ? read.clipAt.constFind(*clip) : read.clipAt.constEnd();
        if (at == read.clipAt.constEnd())
            continue;
        SegmentText s;
        s.chapterIndex = chapter;
        QByteArray &t = s.text;
        t += "{\"audioChannelCount\":";
        appendJsonInteger(t, channels);
        t += ",\"audioSampleRate\":";
        appendJsonDouble(t, sampleRate);
        if (!cameraModel.isEmpty() || !cameraFirmware.isEmpty() || !cameraSerial.isEmpty()) {
            // As group writes a camera: only what the file named.
            t += ",\"camera\":{";
            // Stays empty until a value has been written, so leading gaps leave no stray comma:
            // with only model and serial known, the object starts at "model".
            const char *separator = "";
            for (const auto &[key, value] :
                 {std::pair{"firmware", &cameraFirmware}, std::pair{"model", &cameraModel},
                  std::pair{"serial", &cameraSerial}}) {
                if (value->isEmpty())
                    continue;
                t += separator;
                t += '"';
                t += key;
                t += "\":";
                appendJsonString(t, *value);
                separator = ",";
            }
            t += '}';
        }
        t += ",\"chapterIndex\":";
        appendJsonInteger(t, chapter);
        t += ",\"filePath\":";
        appendJsonString(t, filePath);
        t += ",\"isCopied\":";
        appendJsonBool(t, copied);
        // The key is left out when there is no proxy, so a reader of the JSON must not expect it
        // on every segment.
        if (!proxyPath.isEmpty()) {
            t += ",\"proxyPath\":";
            appendJsonString(t, proxyPath);
        }
        t += ",\"recordingEnd\":";
        // The stored number is passed on as it is, so it has the unit appendSession uses for the
        // date: milliseconds since the epoch. An absent moment stays an empty optional.
        appendJsonTimestamp(t, end);
        t += ",\"recordingStart\":";
        appendJsonTimestamp(t, start);
        t += ",\"videoCodecType\":";
        appendJsonString(t, codec);
        t += '}';
        read.clips[*at].segments.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE)
        return Failure{sqlite::errorMessage(m_db)};
    return {};
}

// Works as readSegments does, with the marker's time as the sort key.
Result<> Listing::readMarkers(SessionClips &read)
{
    int rc;
    while ((rc = m_markers.step()) == SQLITE_ROW) {
        StoredRow row(
            m_markers, "Marker",
            {"id", "timecodeSeconds", "timecodeTimescale", "noteText", "clip", "isFromCamera"});
        const qint64 value = row.integer(1);
        const qint32 timescale = row.timescale(2);
        const QString note = row.text(3);
        const std::optional<qint64> clip = row.reference(4);
        const bool fromCamera = row.boolean(5);
        if (!row.isValid()) {
            read.damage = row.error();
            return {};
        }
        const auto at = clip ? read.clipAt.constFind(*clip) : read.clipAt.constEnd();
        if (at == read.clipAt.constEnd())
            continue;
        MarkerText m;
        // Used for sorting only. The JSON gets the stored value and timescale, not numbers taken
        // back from the MediaTime.
        m.time = MediaTime::make(value, timescale);
        m.text += '{';
        // Written only when true; a marker without the key was not made by the camera. The comma
        // can be part of the text because noteText always follows.
        if (fromCamera)
            m.text += "\"isFromCamera\":true,";
        m.text += "\"noteText\":";
        appendJsonString(m.text, note);
        m.text += ",\"timecode\":";
        appendTime(m.text, value, timescale);
        m.text += '}';
        read.clips[*at].markers.push_back(std::move(m));
    }
    if (rc != SQLITE_DONE)
        return Failure{sqlite::errorMessage(m_db)};
    return {};
}

// Writes the clips in the order given, so sortClips must have run before. Keys are alphabetical
// here too, at both levels.
void Listing::appendSession(QByteArray &out, const Session &s, const std::vector<ClipText> &clips)
{
    out += "{\"clips\":[";
    for (size_t i = 0; i < clips.size(); ++i) {
        const ClipText &c = clips[i];
        if (i > 0)
            out += ',';
        out += "{\"colour\":";
        appendColour(out, c);
        out += ",\"id\":";
        appendJsonInteger(out, c.id);
        out += ",\"markers\":";
        appendList(out, c.markers);
        out += ",\"order\":";
        appendJsonInteger(out, c.order);
        out += ",\"segments\":";
        appendList(out, c.segments);
        out += ",\"studentName\":";
        appendJsonString(out, c.studentName);
        out += ",\"title\":";
        appendJsonString(out, c.title);
        out += ",\"trimIn\":";
        appendTime(out, c.trimIn, c.trimInScale);
        out += ",\"trimOut\":";
        appendTime(out, c.trimOut, c.trimOutScale);
        out += ",\"watchState\":";
        appendJsonBool(out, c.watched);
        out += '}';
    }
    out += "],\"date\":";
    // A session whose date is not valid passes an empty optional, not a number made from the
    // invalid date.
    appendJsonTimestamp(out, s.date.isValid() ? std::optional<qint64>(s.date.toMSecsSinceEpoch())
                                              : std::nullopt);
    out += ",\"id\":";
    appendJsonInteger(out, s.id);
    out += ",\"isArchived\":";
    appendJsonBool(out, s.archived);
    out += ",\"libraryPath\":";
    appendJsonString(out, s.libraryPath);
    out += ",\"status\":";
    appendJsonString(out, s.status);
    out += '}';
}

// Sessions are read in no set order and their clips newest first; the map, keyed by id, is what
// puts the lines in order of id.
QStringList Listing::damage() const
{
    QStringList lines;
    for (const auto &entry : m_damage)
        lines << entry.second;
    return lines;
}

// The clips in the order the application shows them.
void sortClips(std::vector<ClipText> &clips)
{
    // The sorts are stable and the queries deliver rows by id, so equal keys stay in id order.
    // Clips 4, 7 and 9 with orders 2, 1 and 1 come out as 7, 9, 4.
    for (ClipText &c : clips) {
        std::stable_sort(c.segments.begin(), c.segments.end(),
                         [](const SegmentText &a, const SegmentText &b) {
                             return a.chapterIndex < b.chapterIndex;
                         });
        std::stable_sort(c.markers.begin(), c.markers.end(),
                         [](const MarkerText &a, const MarkerText &b) { return a.time < b.time; });
    }
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ClipText &a, const ClipText &b) { return a.order < b.order; });
}

Result<> Listing::run(const QString &library)
{
    if (const Result<> prepared = prepareClipQueries(); !prepared.ok())
        return prepared;
    const Result<std::vector<Session>> sessions = readSessions();
    if (!sessions.ok())
        return Failure{sessions.error()};
    QByteArray text;
    {
        // QJsonDocument does the escaping of the library's path. A library of /v gives
        // {"library":"/v","sessions":[]}, and dropping the last two characters leaves the array
        // open. This relies on "sessions" being the last key, and QJsonObject sorts its keys, so
        // one that sorts after it would break the cut.
        const QByteArray head =
            QJsonDocument(QJsonObject{{QStringLiteral("library"), library},
                                      {QStringLiteral("sessions"), QJsonArray()}})
                .toJson(QJsonDocument::Compact);
        // Everything up to the sessions' opening bracket.
        text = head.left(head.size() - 2);
    }
    // Once the output has failed, further reading would be wasted. The loop just ends and run
    // still returns success; the caller learns of that failure from out.
    for (size_t i = 0; i < sessions->size() && !m_out.hasFailed(); ++i) {
        const Session &s = (*sessions)[i];
        Result<SessionClips> read = readClips(s.id);
        if (!read.ok())
            return Failure{read.error()};
        if (!read->damage.isEmpty()) {
            // As the application shows it: the session is there, its clips cannot be read.
            read->clips.clear();
            m_damage.emplace(s.id, QStringLiteral("the clips of the session “%1” (id %2) are "
                                                  "left out: %3")
                                       .arg(s.libraryPath)
                                       .arg(s.id)
                                       .arg(read->damage));
        }
        sortClips(read->clips);
        // Damaged sessions were dropped in readSessions, so each index here writes one object and
        // the comma can depend on the index alone.
        if (i > 0)
            text += ',';
        appendSession(text, s, read->clips);
        m_out.write(text);
        // The text is emptied but keeps its memory for the next session.
        text.resize(0);
    }
    // With no sessions, text still holds the opening, and the whole document goes out in this one
    // write.
    text += "]}\n";
    m_out.write(text);
    return {};
}

// All of it from one moment of the file.
Result<> listInOneTransaction(sqlite3 *db, Listing &listing, const QString &library)
{
    // A plain BEGIN in SQLite takes its view of the file at the first read, which is the column
    // check in prepareClipQueries. Everything after that sees the same state.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure{sqlite::errorMessage(db)};
    const Result<> listed = listing.run(library);
    // Reached after a failed listing too, so the transaction does not stay open. Only SELECTs ran
    // inside it, so there is nothing to roll back.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return listed;
}

} // namespace

// Reports damage and failure separately, and both may be set. The output is not flushed here, so
// its last piece may still be held when this returns.
ListingResult writeSessionListing(const QString &library, StandardOutput &out)
{
    ListingResult result;
    const QString storePath = ProjectStore::storePath(library);
    // The checks of the application's own opening: a link, another program's file, a newer
    // version are refused before anything is read.
    if (const auto opened = SqliteStore::open(storePath, StoreAccess::ReadOnly); !opened.ok()) {
        result.read = storeOpenFailure(storePath, opened.error());
        return result;
    }
    Result<sqlite::Database> readable = openStoreForReading(storePath);
    if (!readable.ok()) {
        result.read = storeOpenFailure(storePath, readable.error());
        return result;
    }
    const sqlite::Database db = std::move(readable).value();
    // Declared after db, so the listing and its statements are destroyed before the connection
    // they belong to.
    Listing listing(db.get(), out);
    const Result<> listed = listInOneTransaction(db.get(), listing, library);
    // Taken before the failure is looked at, so damage found up to that point is reported along
    // with it.
    result.damage = listing.damage();
    if (!listed.ok())
        result.read =
            Failure{QStringLiteral("“%1” could not be read: %2").arg(storePath, listed.error())};
    return result;
}

} // namespace tarnwick::cli
