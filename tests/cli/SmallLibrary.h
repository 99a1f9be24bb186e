/*
 * Gives tests a fixed library and the listing expected of it: writeSmallLibrary() makes the store
 * and inserts the rows, smallLibraryListing() completes the stored text. The two constants must
 * change together, since the listing follows from the rows. Sessions come newest first, equal
 * dates by id, the undated one last: 2, 3, 7, 5, 9. Clips go by order, then id: 12, 13, 40 in
 * session 7. Clips 22 and 23 have no existing session, so they are absent from the listing along
 * with their segments and markers.
 */
#pragma once

#include "model/ModelContainer.h"
#include "model/ProjectStore.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <sqlite3.h>

namespace tarnwick::test {

// A small library written row by row: ties in every sort key, rows out of id order, text that
// JSON escapes, an unknown status, a session without a date, clips of no session, proxies, a
// fractional sample rate, timescales out of range.
inline const char kSmallLibraryRows[] = R"sql(
INSERT INTO Project(id, date, libraryPath, status, isArchived) VALUES
 (7, 1741910400000, '2025-03-14', 'review', 0),
 (3, 1741910400000, '2025-03-14 (2)', 'presented', 1),
 (5, 1741824000000, 'Ä "quoted" \back' || char(10) || 'slash', 'shown', 0),
 (9, NULL, '', 'review', 0),
 (2, 1741996800000, '2025-03-15', 'presented', 0);
INSERT INTO Clip(id, title, studentName, trimInSeconds, trimInTimescale, trimOutSeconds,
                 trimOutTimescale, watchState, "order", project) VALUES
 (40, 'Second', 'Jo', 0, 600, 1800, 600, 1, 1, 7),
 (12, 'First', 'Ana Lúcia', 60, 600, 1200, 600, 0, 0, 7),
 (13, 'Tie b', '', 0, 600, 600, 600, 1, 1, 7),
 (20, '🐠 reef' || char(9) || 'tab', 'Zoë', 5, 1000, 9000000000, 90000, 1, 0, 3),
 (21, '', '', -3, 0, 7, -5, 1, 2, 3),
 (22, 'orphan', '', 0, 600, 1, 600, 1, 0, NULL),
 (23, 'lost', '', 0, 600, 1, 600, 1, 0, 99),
 (30, 'Only', 'Ché', 0, 600, 60, 600, 1, 0, 2);
INSERT INTO Segment(id, filePath, recordingStart, recordingEnd, chapterIndex, videoCodecType,
                    audioSampleRate, audioChannelCount, isCopied, clip, proxyPath) VALUES
 (102, '2025-03-14/GX020042.MP4', 1741946402000, 1741946403000, 2, 'avc1', 48000.0, 2, 1, 12,
  '2025-03-14/GL020042.LRV'),
 (101, '2025-03-14/GX010042.MP4', 1741946400000, 1741946402000, 1, 'avc1', 48000, 2, 1, 12, ''),
 (103, '/media/card/DCIM/100GOPRO/GX010043.MP4', NULL, 1741946405123, 1, 'hvc1', 44100.5, 1, 0,
  40, ''),
 (104, '2025-03-14/dup.MP4', 1741946400001, 1741946400002, 1, 'avc1', 48000, 2, 1, 40, ''),
 (105, 'x/ü "q".MP4', 0, 0, 3, '', 0, 0, 1, 20, ''),
 (106, 'y.MP4', -1000, 5, 1, 'avc1', 22050, 6, 1, 20, 'y.LRV'),
 (107, 'orphan.MP4', 0, 0, 1, 'avc1', 48000, 2, 1, 22, '');
INSERT INTO Marker(id, timecodeSeconds, timecodeTimescale, noteText, clip) VALUES
 (201, 600, 600, 'one second', 12),
 (202, 300, 600, 'half' || char(10) || 'second', 12),
 (203, 1, 2, 'also half, "tie"', 12),
 (204, 0, 600, '', 20),
 (205, 7, 0, 'bad scale', 20),
 (206, 1, 600, 'orphan', 22);
)sql";

// What the listing of that library wrote, captured from the listing that built the whole
// document at once; "@LIBRARY@" stands for the library's path as JSON writes it.
inline const char kSmallLibraryListing[] =
    R"json({"library":"@LIBRARY@","sessions":[{"clips":[{"id":30,"markers":[],"order":0,"segments":)json"
    R"json([],"studentName":"Ché","title":"Only","trimIn":{"timescale":600,"value":0},"trimOut":{"t)json"
    R"json(imescale":600,"value":60},"watchState":true}],"date":"2025-03-15T00:00:00.000Z","id":2,")json"
    R"json(isArchived":false,"libraryPath":"2025-03-15","status":"presented"},{"clips":[{"id":20,"m)json"
    R"json(arkers":[{"noteText":"","timecode":{"timescale":600,"value":0}},{"noteText":"bad scale",)json"
    R"json("timecode":{"timescale":0,"value":7}}],"order":0,"segments":[{"audioChannelCount":6,"aud)json"
    R"json(ioSampleRate":22050,"chapterIndex":1,"filePath":"y.MP4","isCopied":true,"proxyPath":"y.L)json"
    R"json(RV","recordingEnd":"1970-01-01T00:00:00.005Z","recordingStart":"1969-12-31T23:59:59.000Z)json"
    R"json(","videoCodecType":"avc1"},{"audioChannelCount":0,"audioSampleRate":0,"chapterIndex":3,")json"
    R"json(filePath":"x/ü \"q\".MP4","isCopied":true,"recordingEnd":"1970-01-01T00:00:00.000Z","rec)json"
    R"json(ordingStart":"1970-01-01T00:00:00.000Z","videoCodecType":""}],"studentName":"Zoë","title)json"
    R"json(":"🐠 reef\ttab","trimIn":{"timescale":1000,"value":5},"trimOut":{"timescale":90000,"valu)json"
    R"json(e":9000000000},"watchState":true},{"id":21,"markers":[],"order":2,"segments":[],"student)json"
    R"json(Name":"","title":"","trimIn":{"timescale":0,"value":-3},"trimOut":{"timescale":0,"value")json"
    R"json(:7},"watchState":true}],"date":"2025-03-14T00:00:00.000Z","id":3,"isArchived":true,"libr)json"
    R"json(aryPath":"2025-03-14 (2)","status":"presented"},{"clips":[{"id":12,"markers":[{"noteText)json"
    R"json(":"half\nsecond","timecode":{"timescale":600,"value":300}},{"noteText":"also half, \"tie)json"
    R"json(\"","timecode":{"timescale":2,"value":1}},{"noteText":"one second","timecode":{"timescal)json"
    R"json(e":600,"value":600}}],"order":0,"segments":[{"audioChannelCount":2,"audioSampleRate":480)json"
    R"json(00,"chapterIndex":1,"filePath":"2025-03-14/GX010042.MP4","isCopied":true,"recordingEnd":)json"
    R"json("2025-03-14T10:00:02.000Z","recordingStart":"2025-03-14T10:00:00.000Z","videoCodecType":)json"
    R"json("avc1"},{"audioChannelCount":2,"audioSampleRate":48000,"chapterIndex":2,"filePath":"2025)json"
    R"json(-03-14/GX020042.MP4","isCopied":true,"proxyPath":"2025-03-14/GL020042.LRV","recordingEnd)json"
    R"json(":"2025-03-14T10:00:03.000Z","recordingStart":"2025-03-14T10:00:02.000Z","videoCodecType)json"
    R"json(":"avc1"}],"studentName":"Ana Lúcia","title":"First","trimIn":{"timescale":600,"value":6)json"
    R"json(0},"trimOut":{"timescale":600,"value":1200},"watchState":false},{"id":13,"markers":[],"o)json"
    R"json(rder":1,"segments":[],"studentName":"","title":"Tie b","trimIn":{"timescale":600,"value")json"
    R"json(:0},"trimOut":{"timescale":600,"value":600},"watchState":true},{"id":40,"markers":[],"or)json"
    R"json(der":1,"segments":[{"audioChannelCount":1,"audioSampleRate":44100.5,"chapterIndex":1,"fi)json"
    R"json(lePath":"/media/card/DCIM/100GOPRO/GX010043.MP4","isCopied":false,"recordingEnd":"2025-0)json"
    R"json(3-14T10:00:05.123Z","recordingStart":"","videoCodecType":"hvc1"},{"audioChannelCount":2,)json"
    R"json("audioSampleRate":48000,"chapterIndex":1,"filePath":"2025-03-14/dup.MP4","isCopied":true)json"
    R"json(,"recordingEnd":"2025-03-14T10:00:00.002Z","recordingStart":"2025-03-14T10:00:00.001Z",")json"
    R"json(videoCodecType":"avc1"}],"studentName":"Jo","title":"Second","trimIn":{"timescale":600,")json"
    R"json(value":0},"trimOut":{"timescale":600,"value":1800},"watchState":true}],"date":"2025-03-1)json"
    R"json(4T00:00:00.000Z","id":7,"isArchived":false,"libraryPath":"2025-03-14","status":"review"})json"
    R"json(,{"clips":[],"date":"2025-03-13T00:00:00.000Z","id":5,"isArchived":false,"libraryPath":")json"
    R"json(Ä \"quoted\" \\back\nslash","status":"review"},{"clips":[],"date":"","id":9,"isArchived")json"
    R"json(:false,"libraryPath":"","status":"review"}]})json"
    "\n";

// Creates the library at `library` with the rows above; empty, or the failure.
inline QString writeSmallLibrary(const QString &library)
{
    // Both the model and the raw connection below open this one path, so the rows land in the
    // store the model has just made.
    const QString store = ProjectStore::storePath(library);
    {
        // SQLite can create a database file but not the folder around it, so the folder comes
        // first. mkpath() also makes missing parents and succeeds when the folder is already
        // there.
        if (!QDir().mkpath(library))
            return QStringLiteral("cannot create %1").arg(library);
        // Opening through the model sets up the tables; the SQL above only inserts and would fail
        // on a bare file. The result lives only as long as this if statement, so it is gone before
        // the second connection opens and writes.
        if (const auto opened = ModelContainer::open(store); !opened.ok())
            return opened.error();
    }
    // Starts null so that sqlite3_close() below has nothing to do if the open yields no handle.
    sqlite3 *db = nullptr;
    QString failure;
    // A failed open skips the inserts. sqlite3_exec() stops at the first statement that fails, and
    // with no transaction around them each INSERT commits by itself: if the Segment rows were
    // refused, the Project and Clip rows would stay. Clip 23 names project 99, which no row has;
    // SQLite does not check foreign keys by default, so this connection can write rows the model
    // might not.
    if (sqlite3_open(store.toUtf8().constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, kSmallLibraryRows, nullptr, nullptr, nullptr) != SQLITE_OK)
        failure = QString::fromUtf8(sqlite3_errmsg(db));
    // The message is copied into `failure` first because it belongs to the connection. A handle
    // can exist even after a failed open, so the close runs on both paths.
    sqlite3_close(db);
    return failure;
}

// The listing expected of the library at `library`.
inline QByteArray smallLibraryListing(const QString &library)
{
    // Going through a JSON array gets the path escaped as JSON writes it: /tmp/a becomes
    // ["/tmp/a"], ten bytes, and mid(1, 8) drops the brackets but keeps the quotes, which is why
    // the placeholder is replaced together with its own. The second replacement touches clips
    // alone, as only their objects begin with "id"; sessions begin with "clips", segments with
    // "audioChannelCount" and markers with "noteText". Putting "colour" in front keeps the keys in
    // alphabetical order. A path cannot match that pattern by accident, since its quotes are
    // already escaped.
    const QByteArray quoted = QJsonDocument(QJsonArray{library}).toJson(QJsonDocument::Compact);
    // Every clip of the rows has the colour columns' defaults.
    return QByteArray(kSmallLibraryListing)
        .replace("\"@LIBRARY@\"", quoted.mid(1, quoted.size() - 2))
        .replace("{\"id\":",
                 "{\"colour\":{\"mode\":\"auto\",\"parameters\":null,\"strength\":100},\"id\":");
}

} // namespace tarnwick::test
