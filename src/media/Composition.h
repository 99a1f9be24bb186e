#pragma once

#include "media/Asset.h"
#include "model/MediaTime.h"
#include "model/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarnwick::media {

struct TimeRange {
    MediaTime start;
    MediaTime duration;
    MediaTime end() const { return start + duration; }
};

// One inserted range: `source` of the file's track, placed at `at` on the composition.
struct CompositionSegment {
    QString sourcePath;
    int sourceTrackID = 0;
    TimeRange source;
    MediaTime at;
};

class Composition;

class CompositionTrack {
public:
    MediaType mediaType() const { return m_mediaType; }
    int trackID() const { return m_trackID; }
    QList<CompositionSegment> segments() const { return m_segments; }
    // Where the last inserted range ends; zero when empty.
    MediaTime end() const;

    // Inserts `sourceRange` of `sourceTrack` (a track of `asset`) at `at`. Ranges play back
    // to back: `at` must be where this media type's ranges end so far, and a range of the
    // other media type at the same place must come from the same file and range. An insert
    // that cannot be honoured fails and changes nothing.
    Result<> insertTimeRange(const TimeRange &sourceRange, const Asset &asset,
                             const AssetTrack &sourceTrack, const MediaTime &at);

private:
    friend class Composition;
    CompositionTrack(Composition *owner, MediaType type, int trackID)
        : m_owner(owner), m_mediaType(type), m_trackID(trackID)
    {
    }
    Composition *m_owner;
    MediaType m_mediaType;
    int m_trackID;
    QList<CompositionSegment> m_segments;
};

// Ranges of source tracks joined back to back. Plays as one mpv EDL timeline that only
// references the files.
class Composition {
public:
    static constexpr int kInvalidTrackID = 0;

    Composition();
    ~Composition();
    Composition(const Composition &) = delete;
    Composition &operator=(const Composition &) = delete;

    // A new empty track of a video or audio type; null for any other type or when the
    // preferred id is taken. kInvalidTrackID lets the composition pick the id.
    CompositionTrack *addMutableTrack(MediaType type, int preferredTrackID = kInvalidTrackID);
    QList<CompositionTrack *> tracks() const;
    QList<CompositionTrack *> tracks(MediaType type) const;

    MediaTime duration() const;
    bool isEmpty() const;

    // What the player loads, and the per-entry options that go with it.
    QString timelineUrl() const;
    QStringList loadOptions() const;

private:
    friend class CompositionTrack;
    // One stretch of the joined timeline: a range of one file, with the media types that
    // were inserted for it.
    struct Piece {
        QString path;
        TimeRange source;
        MediaTime at;
        bool hasVideo = false;
        bool hasAudio = false;
    };
    MediaTime endOf(MediaType type) const;
    Result<> place(MediaType type, const QString &path, const TimeRange &source,
                   const MediaTime &at);

    QList<std::shared_ptr<CompositionTrack>> m_tracks;
    QList<Piece> m_pieces;
};

} // namespace tarnwick::media
