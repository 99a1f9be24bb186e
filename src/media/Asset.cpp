/*
 * Gives awaitable access to the header of one media file. Every load goes through headerFuture(),
 * which runs readHeader() on the inspection pool for the first caller and hands the same future to
 * the later ones; each load then takes its part from that shared result. A failed read is kept
 * too, so later loads of the same asset return its error without trying again.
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
    QFuture<Result<AssetHeader>> header;

    // The one read of this file, started by whichever load comes first.
    QFuture<Result<AssetHeader>> headerFuture()
    {
        // Loads may race from several threads: the others wait here until the future is assigned,
        // so none returns an empty one.
        std::call_once(started, [this] {
            // The job captures a copy of the path and not the state, so it can outlive both.
            header = runOnInspectionPool([path = path] { return Asset::readHeader(path); });
        });
        return header;
    }
};

std::shared_ptr<Asset> Asset::open(const QString &path)
{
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

QCoro::Task<Result<AssetHeader>> Asset::loadHeader() const
{
    const std::shared_ptr<Private> state = d;
    co_return co_await state->headerFuture();
}

QCoro::Task<Result<MediaTime>> Asset::loadDuration() const
{
    const std::shared_ptr<Private> state = d;
    const Result<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Failure{header.error()};
    co_return header->duration;
}

QCoro::Task<Result<QList<AssetTrack>>> Asset::loadTracks(MediaType type) const
{
    const std::shared_ptr<Private> state = d;
    const Result<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Failure{header.error()};
    // A file without tracks of this type gives an empty list, not a failure.
    QList<AssetTrack> tracks;
    for (const AssetTrack &track : header->tracks)
        if (track.mediaType == type)
            tracks.append(track);
    co_return tracks;
}

QCoro::Task<Result<QList<MetadataItem>>> Asset::loadCommonMetadata() const
{
    const std::shared_ptr<Private> state = d;
    const Result<AssetHeader> header = co_await state->headerFuture();
    if (!header.ok())
        co_return Failure{header.error()};
    co_return header->commonMetadata;
}

} // namespace tarnwick::media
