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

struct Failed {
    QString text;
};

struct Session {
    qint64 id = 0;
    QDateTime date;
    QString libraryPath;
    QString status;
    bool archived = false;
};

struct Piece {
    QByteArray text;
};

struct SegmentText : Piece {
    qint64 chapterIndex = 0;
};

struct MarkerText : Piece {
    MediaTime time;
};

struct ClipText {
    qint64 id = 0;
    qint64 order = 0;
    QString title;
    QString studentName;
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

class Listing {
public:
    Listing(sqlite3 *db, StandardOutput &out) : m_db(db), m_out(out) {}
    void run(const QString &library, ListingResult &result);

private:
    sqlite::Statement prepared(const QByteArray &sql);
    void step(sqlite::Statement &s, int *rc) const;
    std::vector<Session> readSessions(std::map<qint64, QString> &damage);
    // The session's clips, or the first row among them that cannot be read.
    QString readClips(qint64 session, std::vector<ClipText> &clips);
    void appendSession(QByteArray &out, const Session &s, const std::vector<ClipText> &clips);

    sqlite3 *m_db;
    StandardOutput &m_out;
    sqlite::Statement m_clips;
    sqlite::Statement m_segments;
    sqlite::Statement m_markers;
};

sqlite::Statement Listing::prepared(const QByteArray &sql)
{
    sqlite::Statement s(m_db, sql.constData());
    if (!s.isValid())
        throw Failed{s.error()};
    return s;
}

std::vector<Session> Listing::readSessions(std::map<qint64, QString> &damage)
{
    sqlite::Statement s = prepared("SELECT id, date, libraryPath, status, isArchived FROM Project");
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
        if (!row.isValid()) {
            damage.emplace(row.id(), row.error());
            continue;
        }
        session.status =
            projectStatusText(projectStatusFromText(status).value_or(ProjectStatus::Review));
        sessions.push_back(std::move(session));
    }
    if (rc != SQLITE_DONE)
        throw Failed{sqlite::errorMessage(m_db)};
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session &a, const Session &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id < b.id;
    });
    return sessions;
}

QString Listing::readClips(qint64 session, std::vector<ClipText> &clips)
{
    for (sqlite::Statement *s : {&m_clips, &m_segments, &m_markers}) {
        s->reset();
        s->bind(1, session);
    }
    const auto finish = qScopeGuard([&] {
        for (sqlite::Statement *s : {&m_clips, &m_segments, &m_markers})
            s->reset();
    });
    QHash<qint64, size_t> clipAt;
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
        row.reference(9);
        c.colourMode = row.text(10);
        c.colourStrength = row.integer(11);
        c.colourParameters = row.text(12);
        if (!row.isValid())
            return row.error();
        clipAt.insert(c.id, clips.size());
        clips.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE)
        throw Failed{sqlite::errorMessage(m_db)};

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
        if (!row.isValid())
            return row.error();
        const auto at = clip ? clipAt.constFind(*clip) : clipAt.constEnd();
        if (at == clipAt.constEnd())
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
        if (!proxyPath.isEmpty()) {
            t += ",\"proxyPath\":";
            appendJsonString(t, proxyPath);
        }
        t += ",\"recordingEnd\":";
        appendJsonTimestamp(t, end);
        t += ",\"recordingStart\":";
        appendJsonTimestamp(t, start);
        t += ",\"videoCodecType\":";
        appendJsonString(t, codec);
        t += '}';
        clips[*at].segments.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE)
        throw Failed{sqlite::errorMessage(m_db)};

    while ((rc = m_markers.step()) == SQLITE_ROW) {
        StoredRow row(
            m_markers, "Marker",
            {"id", "timecodeSeconds", "timecodeTimescale", "noteText", "clip", "isFromCamera"});
        const qint64 value = row.integer(1);
        const qint32 timescale = row.timescale(2);
        const QString note = row.text(3);
        const std::optional<qint64> clip = row.reference(4);
        const bool fromCamera = row.boolean(5);
        if (!row.isValid())
            return row.error();
        const auto at = clip ? clipAt.constFind(*clip) : clipAt.constEnd();
        if (at == clipAt.constEnd())
            continue;
        MarkerText m;
        m.time = MediaTime::make(value, timescale);
        m.text += '{';
        if (fromCamera)
            m.text += "\"isFromCamera\":true,";
        m.text += "\"noteText\":";
        appendJsonString(m.text, note);
        m.text += ",\"timecode\":";
        appendTime(m.text, value, timescale);
        m.text += '}';
        clips[*at].markers.push_back(std::move(m));
    }
    if (rc != SQLITE_DONE)
        throw Failed{sqlite::errorMessage(m_db)};
    return {};
}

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

void Listing::run(const QString &library, ListingResult &result)
{
    std::map<qint64, QString> damage;
    // Written once the listing is done, or as far as it got.
    const auto report = qScopeGuard([&] {
        for (const auto &entry : damage)
            result.damage << entry.second;
    });
    // A library written before a column was added reads it as its default.
    const auto column = [this](const char *table, const char *name, const char *missing) {
        sqlite::Statement columns =
            prepared(QByteArray("SELECT count(*) FROM pragma_table_info('") + table +
                     "') WHERE name = '" + name + "'");
        if (columns.step() != SQLITE_ROW)
            throw Failed{sqlite::errorMessage(m_db)};
        return columns.int64(0) > 0 ? QByteArray(table) + '.' + name : QByteArray(missing);
    };
    const QByteArray proxy = column("Segment", "proxyPath", "''");
    const QByteArray camera = column("Segment", "cameraModel", "''") + ", " +
                              column("Segment", "cameraFirmware", "''") + ", " +
                              column("Segment", "cameraSerial", "''");
    const QByteArray fromCamera = column("Marker", "isFromCamera", "0");
    const QByteArray colour = column("Clip", "colourMode", "'auto'") + ", " +
                              column("Clip", "colourStrength", "100") + ", " +
                              column("Clip", "colourParameters", "''");
    m_clips = prepared("SELECT id, title, studentName, trimInSeconds, trimInTimescale, "
                       "trimOutSeconds, trimOutTimescale, watchState, \"order\", project, " +
                       colour + " FROM Clip WHERE project = ?1 ORDER BY id");
    m_segments = prepared(
        "SELECT Segment.id, Segment.filePath, Segment.recordingStart, Segment.recordingEnd, "
        "Segment.chapterIndex, Segment.videoCodecType, Segment.audioSampleRate, "
        "Segment.audioChannelCount, Segment.isCopied, Segment.clip, " +
        proxy + ", " + camera +
        " FROM Segment JOIN Clip ON Segment.clip = Clip.id WHERE Clip.project = ?1 "
        "ORDER BY Segment.id");
    m_markers = prepared("SELECT Marker.id, Marker.timecodeSeconds, Marker.timecodeTimescale, "
                         "Marker.noteText, Marker.clip, " +
                         fromCamera +
                         " FROM Marker JOIN Clip ON Marker.clip = Clip.id WHERE Clip.project = ?1 "
                         "ORDER BY Marker.id");

    const std::vector<Session> sessions = readSessions(damage);
    QByteArray text;
    {
        const QByteArray head =
            QJsonDocument(QJsonObject{{QStringLiteral("library"), library},
                                      {QStringLiteral("sessions"), QJsonArray()}})
                .toJson(QJsonDocument::Compact);
        // Everything up to the sessions' opening bracket.
        text = head.left(head.size() - 2);
    }
    std::vector<ClipText> clips;
    for (size_t i = 0; i < sessions.size() && !m_out.hasFailed(); ++i) {
        const Session &s = sessions[i];
        clips.clear();
        const QString problem = readClips(s.id, clips);
        if (!problem.isEmpty()) {
            // As the application shows it: the session is there, its clips cannot be read.
            clips.clear();
            damage.emplace(s.id, QStringLiteral("the clips of the session “%1” (id %2) are left "
                                                "out: %3")
                                     .arg(s.libraryPath)
                                     .arg(s.id)
                                     .arg(problem));
        }
        for (ClipText &c : clips) {
            std::stable_sort(c.segments.begin(), c.segments.end(),
                             [](const SegmentText &a, const SegmentText &b) {
                                 return a.chapterIndex < b.chapterIndex;
                             });
            std::stable_sort(
                c.markers.begin(), c.markers.end(),
                [](const MarkerText &a, const MarkerText &b) { return a.time < b.time; });
        }
        std::stable_sort(clips.begin(), clips.end(),
                         [](const ClipText &a, const ClipText &b) { return a.order < b.order; });
        if (i > 0)
            text += ',';
        appendSession(text, s, clips);
        m_out.write(text);
        text.resize(0);
    }
    text += "]}\n";
    m_out.write(text);
}

} // namespace

ListingResult writeSessionListing(const QString &library, StandardOutput &out)
{
    ListingResult result;
    const QString storePath = ProjectStore::storePath(library);
    // The checks of the application's own opening: a link, another program's file, a newer
    // version are refused before anything is read.
    if (const auto opened = SqliteStore::open(storePath, StoreAccess::ReadOnly); !opened.ok()) {
        result.error = storeOpenFailure(storePath, opened.error()).message;
        return result;
    }
    Result<sqlite::Database> readable = openStoreForReading(storePath);
    if (!readable.ok()) {
        result.error = storeOpenFailure(storePath, readable.error()).message;
        return result;
    }
    sqlite::Database db = std::move(readable).value();
    try {
        if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Failed{sqlite::errorMessage(db.get())};
        const auto end =
            qScopeGuard([&] { sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr); });
        Listing(db.get(), out).run(library, result);
    } catch (const Failed &failure) {
        result.error = QStringLiteral("“%1” could not be read: %2").arg(storePath, failure.text);
    }
    return result;
}

} // namespace tarnwick::cli
