/*
 * Walks a folder tree for MP4 files, reads them as chapters and hands these on to be grouped into
 * clips. The shorter groupClips overloads pass through to the longest, which awaits the walk,
 * splits the files by whether their name parses as a camera name, loads both sets through loadAll,
 * pairs companions and ends in groupChapters. The loads of one set append to a shared list, so it
 * comes back in finishing order and the grouping has to sort it. The cancellation flag is looked
 * at between steps, not inside a file's read.
 */
#include "import/GoProGrouper.h"
#include "import/FileAttributes.h"
#include "import/GoProGrouping.h"
#include "import/ImportLogging.h"
#include "import/NativeNames.h"
#include "media/Asset.h"
#include "media/InspectionPool.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tarnwick::importing {

namespace {

struct LoadRequest {
    QUrl url;
    qint64 chapterIndex = 0;
    qint64 clipNumber = 0;
};

using ChapterSink = std::shared_ptr<QList<ChapterFile>>;
using Reasons = std::shared_ptr<GoProGrouper::SkipReasons>;

// A file read as a chapter, or why it is refused for what it states (empty when it simply
// cannot be read).
struct ChapterRead {
    std::optional<ChapterFile> chapter;
    QString refusal;
};

QCoro::Task<ChapterRead> readChapter(QUrl file, qint64 chapterIndex, qint64 clipNumber);

// The sink and the reasons are appended to without a lock, so all loads of a set must resume on
// the one awaiting thread. A file that is neither a chapter nor refused with a text leaves no
// trace in either.
QCoro::Task<> loadInto(LoadRequest request, ChapterSink sink, Reasons reasons)
{
    // Awaitables are named first throughout: GCC 12 destroys temporaries passed as arguments
    // inside a co_await expression twice.
    QCoro::Task<ChapterRead> load =
        readChapter(request.url, request.chapterIndex, request.clipNumber);
    ChapterRead read = co_await load;
    if (read.chapter)
        sink->append(std::move(*read.chapter));
    else if (reasons && !read.refusal.isEmpty())
        reasons->insert(nativePathOf(request.url), read.refusal);
}

// Loads started in one turn of the event loop: starting one costs the awaiting thread tens of
// microseconds, and a card's hundreds at once would hold up a screen for more than a frame.
constexpr qsizetype kLoadsPerTurn = 64;

using Cancellation = std::shared_ptr<const std::atomic<bool>>;

bool isCancelled(const Cancellation &cancelled)
{
    // A null flag means the call cannot be cancelled. Relaxed order is enough because no other
    // data is published through the flag.
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// One concurrent load per file; the chapters in the order their loads finish. A cancellation
// stops the loads not yet started.
QCoro::Task<QList<ChapterFile>> loadAll(QList<LoadRequest> requests, Cancellation cancelled,
                                        Reasons reasons)
{
    const ChapterSink sink = std::make_shared<QList<ChapterFile>>();
    std::vector<QCoro::Task<>> loads;
    loads.reserve(size_t(requests.size()));
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // With 150 requests the loop yields before numbers 64 and 128, counted from 0; the
        // zero-length sleep lets the event loop run other work in between.
        if (i > 0 && i % kLoadsPerTurn == 0) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
        }
        // Checked after the pause, so a cancellation made during that turn stops the next batch
        // before it begins.
        if (isCancelled(cancelled))
            break;
        loads.push_back(loadInto(requests.at(i), sink, reasons));
    }
    // A QCoro task runs from the moment it is created, so this loop only waits. Loads already
    // started are awaited after a cancellation too; the sink is complete only once they have all
    // ended.
    for (QCoro::Task<> &load : loads)
        co_await load;
    co_return *sink;
}

// The first track's code; 0 for none.
quint32 firstCodecOf(const Result<QList<media::AssetTrack>> &tracks)
{
    if (!tracks.ok() || tracks->isEmpty())
        return 0;
    const media::AssetTrack &track = tracks->first();
    if (track.formatDescriptions.isEmpty())
        return 0;
    return track.formatDescriptions.first().mediaSubtype;
}

// A name the media reader can open for a path whose bytes a QString cannot hold: the
// process's own descriptor of the file, open while this object lives.
class ReadablePath {
public:
    explicit ReadablePath(const QByteArray &nativePath)
    {
        if (isKeptByQt(nativePath)) {
            m_path = QFile::decodeName(nativePath);
            return;
        }
        // Descriptor 7, for example, gives the plain ASCII name /proc/self/fd/7, which the kernel
        // resolves to the opened file whatever bytes its real path holds.
        m_fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        m_path = m_fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : escapedName(nativePath);
    }
    ~ReadablePath()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    ReadablePath(const ReadablePath &) = delete;
    ReadablePath &operator=(const ReadablePath &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

QCoro::Task<ChapterRead> readChapter(QUrl file, qint64 chapterIndex, qint64 clipNumber)
{
    const QByteArray nativePath = nativePathOf(file);
    // Lives in the coroutine's frame, so the descriptor behind the name stays open across every
    // co_await below and is closed when the read ends. The escaped path is for log lines only.
    const ReadablePath readable(nativePath);
    const QString path = escapedName(nativePath);
    const std::shared_ptr<media::Asset> asset = media::Asset::open(readable.path());

    const Result<MediaTime> duration = co_await asset->loadDuration();
    if (!duration.ok()) {
        qCDebug(lcImport) << "Skipping" << path << duration.error();
        // The demuxer refuses some damaged camera boxes outright: say which.
        const QFuture<media::CameraBoxes> boxesRead = media::runOnInspectionPool(
            [name = readable.path()] { return media::readCameraBoxes(name); });
        const media::CameraBoxes boxes = co_await boxesRead;
        // Without a named problem the refusal stays empty, and loadInto then records no reason for
        // the file.
        if (boxes.problems.isEmpty())
            co_return ChapterRead{};
        co_return ChapterRead{std::nullopt, boxes.problems.join(QStringLiteral("; "))};
    }
    // Runs before the usability check because that one drops a file without a reason, while a
    // duration that is too long has to reach the caller as a refusal.
    if (const QString problem = durationProblem(*duration); !problem.isEmpty()) {
        qCInfo(lcImport) << "Skipping" << path << problem;
        co_return ChapterRead{std::nullopt, problem};
    }
    if (!isUsableDuration(*duration)) {
        qCDebug(lcImport) << "Skipping" << path << "with duration" << duration->toString();
        co_return ChapterRead{};
    }

    QDateTime metadataDate;
    const Result<QList<media::MetadataItem>> metadata = co_await asset->loadCommonMetadata();
    if (metadata.ok()) {
        for (const media::MetadataItem &item : *metadata) {
            // Only the first creation date item counts. If its value is not a QDateTime the search
            // still ends, the date stays invalid and the file's own times are used instead.
            if (item.commonKey != QLatin1String(media::kCommonKeyCreationDate))
                continue;
            if (item.value.metaType().id() == QMetaType::QDateTime)
                metadataDate = item.value.toDateTime();
            break;
        }
    }

    const QFuture<FileAttributes> attributesRead =
        media::runOnInspectionPool([nativePath] { return readFileAttributes(nativePath); });
    const FileAttributes attributes = co_await attributesRead;

    ChapterFile chapter;
    chapter.url = file;
    chapter.chapterIndex = chapterIndex;
    chapter.clipNumber = clipNumber;
    // A failed attribute read does not refuse the file: both file times are then invalid, and the
    // start comes from the metadata date or, without one, from the current time.
    chapter.recordingStart = recordingStartFrom(metadataDate, attributes.created,
                                                attributes.modified, QDateTime::currentDateTime());
    chapter.recordingEnd = recordingEndFrom(chapter.recordingStart, duration->seconds());
    chapter.fileSize = attributes.size;
    chapter.fileModified = attributes.modified;

    const Result<QList<media::AssetTrack>> video =
        co_await asset->loadTracks(media::MediaType::Video);
    // A file without a readable video track gives code 0 and still becomes a chapter, with its
    // codec type left unset.
    if (const quint32 code = firstCodecOf(video); code != 0) {
        if (const QString problem = codecCodeProblem(code); !problem.isEmpty()) {
            qCInfo(lcImport) << "Skipping" << path << problem;
            co_return ChapterRead{std::nullopt, problem};
        }
        chapter.videoCodecType = GoProGrouper::fourCCToString(code);
    }

    const Result<media::AssetHeader> header = co_await asset->loadHeader();
    if (header.ok()) {
        const media::CameraBoxes &boxes = header->cameraBoxes;
        chapter.camera = boxes.camera;
        chapter.cameraBoxProblems = boxes.problems;
        // Needs the start and end set above, since it measures the chapter by them. It also
        // appends to the problem list, so the boxes' own problems must be assigned first or they
        // would overwrite its message.
        chapter.hiLightMilliseconds =
            hiLightsWithin(boxes.hiLightMilliseconds, chapter, &chapter.cameraBoxProblems);
        for (const QString &problem : std::as_const(chapter.cameraBoxProblems))
            qCInfo(lcImport) << "In" << path << problem;
    }

    const Result<QList<media::AssetTrack>> audio =
        co_await asset->loadTracks(media::MediaType::Audio);
    if (audio.ok() && !audio->isEmpty() && !audio->first().formatDescriptions.isEmpty()) {
        const media::FormatDescription &format = audio->first().formatDescriptions.first();
        chapter.audioSampleRate = format.sampleRate;
        chapter.audioChannelCount = format.channelsPerFrame;
    }
    co_return ChapterRead{std::move(chapter), {}};
}

} // namespace

QCoro::Task<std::optional<ChapterFile>> GoProGrouper::loadMetadata(QUrl file, qint64 chapterIndex,
                                                                   qint64 clipNumber)
{
    QCoro::Task<ChapterRead> read = readChapter(std::move(file), chapterIndex, clipNumber);
    co_return (co_await read).chapter;
}

QCoro::Task<QList<GoProClipGroup>> GoProGrouper::groupClips(QUrl root)
{
    auto grouping = groupClips(std::move(root), Cancellation());
    co_return co_await grouping;
}

QCoro::Task<QList<GoProClipGroup>> GoProGrouper::groupClips(QUrl root, Cancellation cancelled)
{
    auto grouping = groupClips(std::move(root), std::move(cancelled), Reasons());
    co_return co_await grouping;
}

QCoro::Task<QList<GoProClipGroup>> GoProGrouper::groupClips(QUrl root, Cancellation cancelled,
                                                            Reasons reasons)
{
    const QFuture<QList<QUrl>> walk =
        media::runOnInspectionPool([root] { return enumerateMP4Files(root); });
    const QList<QUrl> candidates = co_await walk;
    if (candidates.isEmpty() || isCancelled(cancelled))
        co_return QList<GoProClipGroup>{};

    QList<LoadRequest> goProFiles;
    QList<LoadRequest> otherFiles;
    for (const QUrl &url : candidates) {
        // The zeros given to other files are placeholders: assignClipNumbers replaces both index
        // and clip number once the recording times are known.
        if (const std::optional<GoProName> name = parseGoProName(url.fileName()))
            goProFiles.append({url, name->chapterIndex, name->clipNumber});
        else
            otherFiles.append({url, 0, 0});
    }

    QCoro::Task<QList<ChapterFile>> goProLoads = loadAll(goProFiles, cancelled, reasons);
    const QList<ChapterFile> loadedGoPros = co_await goProLoads;
    QCoro::Task<QList<ChapterFile>> otherLoads = loadAll(otherFiles, cancelled, reasons);
    const QList<ChapterFile> loadedOthers = co_await otherLoads;
    // After a cancellation the lists may hold only part of the tree, and grouping them would show
    // incomplete clips as whole ones, so they are dropped.
    if (isCancelled(cancelled))
        co_return QList<GoProClipGroup>{};
    // Pairing lists folders and so blocks, which is why it runs on the pool. The closure owns
    // copies of both lists and returns them filled in; nothing is shared with the awaiting thread
    // meanwhile.
    const QFuture<std::pair<QList<ChapterFile>, QList<ChapterFile>>> pairing =
        media::runOnInspectionPool([goPros = loadedGoPros, others = loadedOthers]() mutable {
            attachCompanions(goPros);
            attachCompanions(others);
            return std::pair{goPros, others};
        });
    const auto [goProChapters, otherChapters] = co_await pairing;
    co_return groupChapters(goProChapters, otherChapters);
}

} // namespace tarnwick::importing
