#pragma once

#include "media/CameraBoxes.h"
#include "model/MediaTime.h"
#include "model/Result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace tarnwick::media {

enum class MediaType { Video, Audio, Other };

// The first sample description of a track.
struct FormatDescription {
    quint32 mediaSubtype = 0; // four-character code, most significant byte first
    double sampleRate = 0;    // audio only
    qint64 channelsPerFrame = 0;
    QSize dimensions; // video only
};

struct AssetTrack {
    int trackID = 0;
    MediaType mediaType = MediaType::Other;
    MediaTime start;
    MediaTime duration;
    QList<FormatDescription> formatDescriptions;
    // Video: one frame at the track's average frame rate; invalid when the header does not say.
    MediaTime nominalFrameDuration;
};

// Common metadata key of the creation date.
inline constexpr const char *kCommonKeyCreationDate = "creationDate";

struct MetadataItem {
    QString commonKey;
    QVariant value; // QDateTime for the creation date
};

// Everything one header read yields.
struct AssetHeader {
    MediaTime duration;
    QList<AssetTrack> tracks;
    QList<MetadataItem> commonMetadata;
    qint64 fileSize = 0;
    qint64 bytesRead = 0; // by the read that made this header
    // The camera's own boxes in moov/udta: its identity, HiLight presses and the boxes
    // skipped with their reasons.
    CameraBoxes cameraBoxes;
};

// Process-wide counters of header reads, for measurements.
struct InspectionStatistics {
    quint64 headerReads = 0;
    quint64 bytesRead = 0;
};

// A media file opened for inspection. The header is read once, off the main thread, and
// cached; every load answers on the thread that awaits it.
class Asset {
public:
    static std::shared_ptr<Asset> open(const QString &path);

    QString path() const;

    QCoro::Task<Result<MediaTime>> loadDuration() const;
    QCoro::Task<Result<QList<AssetTrack>>> loadTracks(MediaType type) const;
    QCoro::Task<Result<QList<MetadataItem>>> loadCommonMetadata() const;
    // All of the above from the one cached read.
    QCoro::Task<Result<AssetHeader>> loadHeader() const;

    // Reads a file's header on the calling thread, uncached. Blocks on file I/O: never call it
    // on the main thread.
    static Result<AssetHeader> readHeader(const QString &path);
    static InspectionStatistics statistics();

    ~Asset();

private:
    explicit Asset(const QString &path);
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace tarnwick::media
