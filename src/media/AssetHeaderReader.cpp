// The synchronous header read behind every asset load.

#include "media/Asset.h"
#include "media/FormatContext.h"
#include "model/CheckedTime.h"

#include <QtEndian>
#include <atomic>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace tarnwick::media {

namespace {

// Relaxed order suffices for plain totals, but the two are not updated together: statistics() may
// count a read whose bytes are not added yet.
std::atomic<quint64> headerReadCount{0};
std::atomic<quint64> headerBytesRead{0};

MediaTime timeAt(int64_t value, AVRational timeBase)
{
    // FFmpeg's mark for an unknown time is the smallest 64-bit integer, which would otherwise
    // convert to a huge negative time.
    if (value == AV_NOPTS_VALUE)
        return MediaTime::invalid();
    return timeFromTicks(value, timeBase.num, timeBase.den);
}

MediaType mediaTypeOf(const AVStream *stream)
{
    // Must come before the codec type, since FFmpeg gives attached pictures the video type.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return MediaType::Other; // cover art, not a video track
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return MediaType::Video;
    case AVMEDIA_TYPE_AUDIO:
        return MediaType::Audio;
    default:
        return MediaType::Other;
    }
}

AssetTrack trackOf(const AVStream *stream)
{
    const AVCodecParameters *par = stream->codecpar;
    AssetTrack track;
    track.trackID = stream->id;
    track.mediaType = mediaTypeOf(stream);
    const MediaTime start = timeAt(stream->start_time, stream->time_base);
    // An unknown start counts as 0 in the track's own timescale, so that durationOf() can add the
    // duration to it.
    track.start = start.isValid() ? start : MediaTime::make(0, stream->time_base.den);
    // FFmpeg's unknown duration is negative, so it fails this test too and the default stays.
    if (stream->duration > 0)
        track.duration = timeAt(stream->duration, stream->time_base);

    // For "avc1" the tag 0x31637661 becomes 0x61766331.
    FormatDescription description;
    // FFmpeg's tags hold the first character in the low byte.
    description.mediaSubtype = qbswap(quint32(par->codec_tag));
    if (track.mediaType == MediaType::Audio) {
        description.sampleRate = par->sample_rate;
        description.channelsPerFrame = par->ch_layout.nb_channels;
    } else if (track.mediaType == MediaType::Video) {
        description.dimensions = QSize(par->width, par->height);
        // The demuxer derives it from the sample table, without decoding.
        const AVRational rate = stream->avg_frame_rate;
        // The frame's duration is the rate turned over: 30000/1001 frames per second gives
        // 1001/30000 s. An unknown rate has a zero in it and is left out.
        if (rate.num > 0 && rate.den > 0)
            track.nominalFrameDuration = MediaTime::make(rate.den, rate.num);
    }
    track.formatDescriptions.append(description);
    return track;
}

// The movie's creation time is written as seconds in UTC; the demuxer hands it over as ISO
// 8601 text.
QDateTime creationTimeOf(const AVFormatContext *context)
{
    const AVDictionaryEntry *entry = av_dict_get(context->metadata, "creation_time", nullptr, 0);
    if (!entry || !entry->value)
        return {};
    const QString text = QString::fromUtf8(entry->value).trimmed();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // Qt reads text without a zone as local time. Changing the spec keeps the digits, so 10:00
    // stays 10:00 in UTC; toUTC() alone would shift it by the machine's offset. Text ending in Z
    // skips this.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC); // no zone written: the format's zone is UTC
    return time.toUTC();
}

// The longest track, exactly at its own timescale; the movie's rounded duration when no track
// knows its length.
MediaTime durationOf(const AVFormatContext *context, const QList<AssetTrack> &tracks)
{
    MediaTime longest;
    for (const AssetTrack &track : tracks) {
        if (!track.duration.isNumeric())
            continue;
        // Ends are compared, not lengths: 10 s starting at 1 s ends at 11 s and beats 10.5 s
        // starting at 0.
        const MediaTime end = track.start + track.duration;
        if (!longest.isValid() || end > longest)
            longest = end;
    }
    if (longest.isValid())
        return longest;
    // This duration counts microseconds, so 2500000 is 2.5 s.
    if (context->duration != AV_NOPTS_VALUE)
        return MediaTime::make(context->duration, AV_TIME_BASE);
    return MediaTime::indefinite();
}

} // namespace

Result<AssetHeader> Asset::readHeader(const QString &path)
{
    const Result<FormatContextPtr> opened = openMp4Header(path);
    // Counted before the result is checked, so a failed open is a read as well, though it adds no
    // bytes.
    headerReadCount.fetch_add(1, std::memory_order_relaxed);
    if (!opened.ok())
        return Failure{
            QStringLiteral("Cannot read the media header of %1: %2").arg(path, opened.error())};

    const AVFormatContext *context = opened->get();
    AssetHeader header;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        header.tracks.append(trackOf(context->streams[i]));
    header.duration = durationOf(context, header.tracks);
    // Without a usable date the item is absent, rather than present with an invalid value.
    if (const QDateTime created = creationTimeOf(context); created.isValid())
        header.commonMetadata.append({QString::fromLatin1(kCommonKeyCreationDate), created});
    if (context->pb) {
        // avio_size() returns a negative error code when the size is unknown; that becomes 0.
        header.fileSize = qMax<int64_t>(0, avio_size(context->pb));
        header.bytesRead = context->pb->bytes_read;
    }
    // Works from the path and not from the open context, after bytesRead was taken, so its own
    // reads are not in that figure.
    header.cameraBoxes = readCameraBoxes(path);
    headerBytesRead.fetch_add(quint64(header.bytesRead), std::memory_order_relaxed);
    return header;
}

InspectionStatistics Asset::statistics()
{
    return {headerReadCount.load(std::memory_order_relaxed),
            headerBytesRead.load(std::memory_order_relaxed)};
}

} // namespace tarnwick::media
