/*
 * Answers asynchronous questions about a media file from one shared header read. open() only
 * stores the path; the first load starts readHeader() on the inspection pool, and later loads
 * await the same future. Each load then takes its part out of the header or passes the read's
 * error on. A failed read is kept like a good one, so trying again takes a new Asset.
 */
#include "media/Asset.h"
#include "media/InspectionPool.h"

#include <QCoroFuture>
#include <QFuture>
#include <mutex>

namespace tarnwick::media {

struct Asset::Private {
    QString path;
    std::once_flag started;
    QFuture<Loaded<AssetHeader>> header;

    // The one read of this file, started by whichever load comes first.
    QFuture<Loaded<AssetHeader>> headerFuture()
    {
        // When first loads race on several threads, call_once holds the others back until header
        // is assigned, so none of them returns an empty future.
        std::call_once(started, [this] {
            // The job gets its own copy of the path and so does not depend on this object's
            // lifetime.
            header = runOnInspectionPool([path = path] { return Asset::readHeader(path); });
        });
        return header;
    }
};

std::shared_ptr<Asset> Asset::open(const QString &path)
{
    // The constructor is private, which make_shared could not reach.
    return std::shared_ptr<Asset>(new Asset(path));
}

Asset::Asset(const QString &path) : d(std::make_shared<Private>())
{
    d->path = path;
}

Asset::~Asset() = default;

QString Asset::path() const
{
    return d->path;
}

// Each load keeps its own reference to the shared state: the asset may be gone by the time the
// read finishes.

QCoro::Task<Loaded<AssetHeader>> Asset::loadHeader() const
{
    const std::shared_ptr<Private> state = d;
    co_return co_await state->headerFuture();
}

QCoro::Task<Loaded<MediaTime>> Asset::loadDuration() const
{
    const std::shared_ptr<Private> state = d;
    const Loaded<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Loaded<MediaTime>{std::nullopt, header.error};
    co_return Loaded<MediaTime>{header.value->duration, {}};
}

QCoro::Task<Loaded<QList<AssetTrack>>> Asset::loadTracks(MediaType type) const
{
    const std::shared_ptr<Private> state = d;
    const Loaded<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Loaded<QList<AssetTrack>>{std::nullopt, header.error};
    QList<AssetTrack> tracks;
    for (const AssetTrack &track : header.value->tracks)
        if (track.mediaType == type)
            tracks.append(track);
    // A file without tracks of this type is a successful load with an empty list, not an error.
    co_return Loaded<QList<AssetTrack>>{tracks, {}};
}

QCoro::Task<Loaded<QList<MetadataItem>>> Asset::loadCommonMetadata() const
{
    const std::shared_ptr<Private> state = d;
    const Loaded<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Loaded<QList<MetadataItem>>{std::nullopt, header.error};
    co_return Loaded<QList<MetadataItem>>{header.value->commonMetadata, {}};
}

} // namespace tarnwick::media
