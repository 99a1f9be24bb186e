/*
 * Keeps the store's layout as SQL text: kCreate builds an empty store at the current version and
 * kMigrateTo1_1 takes a 1.0.0 file to it. A project owns clips, and a clip owns segments and
 * markers, through nullable parent columns with cascading deletes. A change of layout has to go
 * into the create text, a migration and the version constants together.
 */
#pragma once

namespace tarnwick::schema {

// The version written into every store file; a file with a newer major version is refused.
inline constexpr const char *kVersion = "1.1.0";
// Must agree with the first two parts of kVersion; nothing derives one from the other.
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 1;
// "TWNK": marks the file as a Tarnwick library.
inline constexpr int kApplicationId = 0x54574E4B;

// Inserts no rows, so the schemaVersion entry that the migration updates must be added separately.
// SQLite applies the cascades only on connections with foreign key enforcement on. proxyPath
// stands last in Segment because ALTER TABLE appends its column there, which gives new and
// migrated files the same column order.
inline constexpr const char *kCreate = R"sql(
CREATE TABLE Metadata (
    key   TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
CREATE TABLE Project (
    id          INTEGER PRIMARY KEY,
    date        INTEGER,
    libraryPath TEXT NOT NULL DEFAULT '',
    status      TEXT NOT NULL DEFAULT 'review',
    isArchived  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE Clip (
    id               INTEGER PRIMARY KEY,
    title            TEXT NOT NULL DEFAULT '',
    studentName      TEXT NOT NULL DEFAULT '',
    trimInSeconds    INTEGER NOT NULL DEFAULT 0,
    trimInTimescale  INTEGER NOT NULL DEFAULT 600,
    trimOutSeconds   INTEGER NOT NULL DEFAULT 0,
    trimOutTimescale INTEGER NOT NULL DEFAULT 600,
    watchState       INTEGER NOT NULL DEFAULT 1,
    "order"          INTEGER NOT NULL DEFAULT 0,
    project          INTEGER REFERENCES Project(id) ON DELETE CASCADE
);
CREATE TABLE Segment (
    id                INTEGER PRIMARY KEY,
    filePath          TEXT NOT NULL,
    recordingStart    INTEGER,
    recordingEnd      INTEGER,
    chapterIndex      INTEGER NOT NULL,
    videoCodecType    TEXT NOT NULL,
    audioSampleRate   REAL NOT NULL,
    audioChannelCount INTEGER NOT NULL,
    isCopied          INTEGER NOT NULL DEFAULT 1,
    clip              INTEGER REFERENCES Clip(id) ON DELETE CASCADE,
    proxyPath         TEXT NOT NULL DEFAULT ''
);
CREATE TABLE Marker (
    id                INTEGER PRIMARY KEY,
    timecodeSeconds   INTEGER NOT NULL,
    timecodeTimescale INTEGER NOT NULL,
    noteText          TEXT NOT NULL,
    clip              INTEGER REFERENCES Clip(id) ON DELETE CASCADE
);
CREATE INDEX ClipProject ON Clip(project);
CREATE INDEX SegmentClip ON Segment(clip);
CREATE INDEX SegmentFilePath ON Segment(filePath);
CREATE INDEX MarkerClip ON Marker(clip);
)sql";

// 1.0.0 to 1.1.0: the segment's proxy, empty for every row written before.
inline constexpr const char *kMigrateTo1_1 = R"sql(
ALTER TABLE Segment ADD COLUMN proxyPath TEXT NOT NULL DEFAULT '';
UPDATE Metadata SET value = '1.1.0' WHERE key = 'schemaVersion';
)sql";

} // namespace tarnwick::schema
