/*
 * Builds a timeline of file ranges, played back to back, and writes it out as an mpv EDL URL.
 * Tracks take ranges through insertTimeRange, which checks them and then asks the owning
 * Composition to place them. Composition keeps its own list of pieces, where a video and an audio
 * range of the same stretch share one entry. The URL and the load options are made from the
 * pieces, while durations come from the tracks, so both must change together.
 */
#include "media/Composition.h"

#include "media/LocalFilePath.h"
#include "media/MpvNames.h"

#include <algorithm>

namespace tarnwick::media {

namespace {

QString typeName(MediaType type)
{
    switch (type) {
    case MediaType::Video:
        return QStringLiteral("video");
    case MediaType::Audio:
        return QStringLiteral("audio");
    case MediaType::Other:
        break;
    }
    return QStringLiteral("other");
}

// Nine decimals keep the cut points precise, and QString::number writes a point whatever the
// locale, so no decimal comma can be taken for a field separator.
QString secondsText(const MediaTime &time)
{
    return QString::number(time.seconds(), 'f', 9);
}

QString describe(const MediaTime &time)
{
    return QStringLiteral("%1 s").arg(time.seconds(), 0, 'f', 3);
}

// An EDL value of any content: %<bytes>%<bytes of text>.
QString quoted(const QString &text)
{
    // The count is of UTF-8 bytes, not characters: "é.mp4" has five characters but gives %6%é.mp4.
    // A comma or semicolon in a path is thus read as part of it.
    return QStringLiteral("%%1%%2").arg(text.toUtf8().size()).arg(text);
}

} // namespace

// The last segment is also the latest, because place accepts a range only at or after the end of
// this track.
MediaTime CompositionTrack::end() const
{
    if (m_segments.isEmpty())
        return MediaTime::zero();
    const CompositionSegment &last = m_segments.last();
    return last.at + last.source.duration;
}

Result<> CompositionTrack::insertTimeRange(const TimeRange &sourceRange, const Asset &asset,
                                           const AssetTrack &sourceTrack, const MediaTime &at)
{
    if (sourceTrack.mediaType != m_mediaType)
        return Failure{QStringLiteral("cannot insert a %1 track into a %2 track")
                           .arg(typeName(sourceTrack.mediaType), typeName(m_mediaType))};
    // Refusing empty ranges also means that no two pieces can start at the same time.
    if (!sourceRange.start.isNumeric() || !sourceRange.duration.isNumeric() ||
        sourceRange.start < MediaTime::zero() || sourceRange.duration <= MediaTime::zero())
        return Failure{QStringLiteral("invalid source range %1 + %2")
                           .arg(sourceRange.start.toString(), sourceRange.duration.toString())};
    if (!at.isNumeric() || at < MediaTime::zero())
        return Failure{QStringLiteral("invalid insertion time %1").arg(at.toString())};
    // A track of unknown or zero length skips this check. Otherwise only the start is compared:
    // with a track from 0 to 10 s, a range from 10 s is refused and one from 9.9 s passes.
    if (sourceTrack.duration.isNumeric() && sourceTrack.duration > MediaTime::zero()) {
        const MediaTime trackStart =
            sourceTrack.start.isNumeric() ? sourceTrack.start : MediaTime::zero();
        if (sourceRange.start >= trackStart + sourceTrack.duration)
            return Failure{
                QStringLiteral("the range starts at %1, after the end of "
                               "the source track (%2)")
                    .arg(describe(sourceRange.start), describe(trackStart + sourceTrack.duration))};
    }
    const QString path = localFilePath(asset.path());
    // Placed before it is recorded, so a refusal leaves both the track and the pieces as they
    // were.
    if (Result<> placed = m_owner->place(m_mediaType, path, sourceRange, at); !placed.ok())
        return placed;
    m_segments.append({path, sourceTrack.trackID, sourceRange, at});
    return {};
}

Composition::Composition() = default;
Composition::~Composition() = default;

CompositionTrack *Composition::addMutableTrack(MediaType type, int preferredTrackID)
{
    if (type != MediaType::Video && type != MediaType::Audio)
        return nullptr;
    int id = preferredTrackID;
    // Without a wish, the new ID is one above the highest in use, starting from 1: after 1 and 5
    // comes 6, and gaps are not filled.
    if (id == kInvalidTrackID) {
        id = 1;
        for (const auto &track : m_tracks)
            id = std::max(id, track->trackID() + 1);
    } else if (id < 0) {
        return nullptr;
    } else {
        for (const auto &track : m_tracks)
            if (track->trackID() == id)
                return nullptr;
    }
    // The composition keeps ownership. The track lives on the heap, so the returned pointer stays
    // good when the list grows.
    m_tracks.append(std::shared_ptr<CompositionTrack>(new CompositionTrack(this, type, id)));
    return m_tracks.last().get();
}

QList<CompositionTrack *> Composition::tracks() const
{
    QList<CompositionTrack *> result;
    for (const auto &track : m_tracks)
        result.append(track.get());
    return result;
}

QList<CompositionTrack *> Composition::tracks(MediaType type) const
{
    QList<CompositionTrack *> result;
    for (const auto &track : m_tracks)
        if (track->mediaType() == type)
            result.append(track.get());
    return result;
}

MediaTime Composition::duration() const
{
    MediaTime end = MediaTime::zero();
    for (const auto &track : m_tracks)
        end = std::max(end, track->end());
    return end;
}

// Goes by the pieces, so a composition whose tracks hold no ranges still counts as empty.
bool Composition::isEmpty() const
{
    return m_pieces.isEmpty();
}

// Looks at all tracks of the type together: if one video track ends at 5 s, the next video range
// must start at 5 s even in another track.
MediaTime Composition::endOf(MediaType type) const
{
    MediaTime end = MediaTime::zero();
    for (const auto &track : m_tracks)
        if (track->mediaType() == type)
            end = std::max(end, track->end());
    return end;
}

// One mpv timeline carries both media types, so the pieces must tile it: each type is
// appended where that type ends, and a range of the other type already placed there must be
// the same range of the same file.
Result<> Composition::place(MediaType type, const QString &path, const TimeRange &source,
                            const MediaTime &at)
{
    const MediaTime typeEnd = endOf(type);
    if (at != typeEnd)
        return Failure{
            QStringLiteral("cannot insert at %1: the %2 ranges end at %3, and this "
                           "composition plays them back to back without %4")
                .arg(describe(at), typeName(type), describe(typeEnd),
                     at > typeEnd ? QStringLiteral("gaps") : QStringLiteral("overlaps"))};
    const MediaTime timelineEnd = m_pieces.isEmpty()
                                      ? MediaTime::zero()
                                      : m_pieces.last().at + m_pieces.last().source.duration;
    // The type that gets here first creates the piece, and the other joins it below. Video placed
    // at 0 for 5 s makes a piece; audio at 0 then finds the timeline ending at 5 s and must match
    // that piece.
    if (at == timelineEnd) {
        Piece piece{path, source, at};
        (type == MediaType::Video ? piece.hasVideo : piece.hasAudio) = true;
        m_pieces.append(piece);
        return {};
    }
    for (Piece &piece : m_pieces) {
        if (piece.at != at)
            continue;
        bool &has = type == MediaType::Video ? piece.hasVideo : piece.hasAudio;
        // Start and duration must be exactly equal: 4 s of audio cannot join a 5 s piece, even
        // from the same file.
        if (!has && piece.path == path && piece.source.start == source.start &&
            piece.source.duration == source.duration) {
            has = true;
            return {};
        }
        break;
    }
    return Failure{QStringLiteral("the %1 range at %2 does not line up with the "
                                  "range already placed there")
                       .arg(typeName(type), describe(at))};
}

// No positions are written: the pieces lie in time order without gaps, so mpv gets the same times
// by adding up the durations. A piece of 2 s from 1.5 s ends in ",1.500000000,2.000000000".
QString Composition::timelineUrl() const
{
    QString url = QStringLiteral("edl://!no_chapters");
    for (const Piece &piece : m_pieces)
        url += QLatin1Char(';') + quoted(piece.path) + QLatin1Char(',') +
               secondsText(piece.source.start) + QLatin1Char(',') +
               secondsText(piece.source.duration);
    return url;
}

// A range placed for one type only still names a file that may hold both, so a type that no piece
// uses is switched off. The options cover the whole timeline: one piece with sound is enough to
// keep audio on. An empty composition gives none.
QStringList Composition::loadOptions() const
{
    const bool video =
        std::any_of(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.hasVideo; });
    const bool audio =
        std::any_of(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.hasAudio; });
    QStringList options;
    if (!m_pieces.isEmpty() && !video)
        options << QStringLiteral("%1=%2").arg(QLatin1String(mpv::option::kVid),
                                               QLatin1String(mpv::value::kNo));
    if (!m_pieces.isEmpty() && !audio)
        options << QStringLiteral("%1=%2").arg(QLatin1String(mpv::option::kAid),
                                               QLatin1String(mpv::value::kNo));
    return options;
}

} // namespace tarnwick::media
