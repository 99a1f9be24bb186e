#pragma once

#include "model/MediaTime.h"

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
    QSize dimensions;         // video only
};

struct AssetTrack {
    int trackID = 0;
    MediaType mediaType = MediaType::Other;
    MediaTime start;
    MediaTime duration;
    QList<FormatDescription> formatDescriptions;
};

// Common metadata key of the creation date.
inline constexpr const char *kCommonKeyCreationDate = "creationDate";

struct MetadataItem {
    QString commonKey;
    QVariant value; // QDateTime for the creation date
};

// A load's answer: a value, or the error that prevented it.
template <typename T> struct Loaded {
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
};

// A media file opened for inspection. The header is read once, off the main thread, and
// cached; every load answers on the thread that awaits it.
class Asset {
public:
    static std::shared_ptr<Asset> open(const QString &path);

    QString path() const;

    QCoro::Task<Loaded<MediaTime>> loadDuration() const;
    QCoro::Task<Loaded<QList<AssetTrack>>> loadTracks(MediaType type) const;
    QCoro::Task<Loaded<QList<MetadataItem>>> loadCommonMetadata() const;

    ~Asset();

private:
    explicit Asset(const QString &path);
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace tarnwick::media
