/*
 * Makes stand-alone copies of a clip that point at its proxies, or at the footage itself, and
 * builds a playback item from the proxy copy. Each proxy path goes through the same disk check
 * first, so one absent proxy rules them all out. The copies carry segments and trim but no
 * markers, so the item build takes those from the original clip.
 */
#include "playback/ProxyFootage.h"

#include "model/Clip.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"

#include <QFileInfo>

namespace tarnwick::playback::proxyfootage {

namespace {

// Leaves the trim at the new clip's own values; each caller sets it afterwards.
std::unique_ptr<Clip> copyOf(const Clip &clip, bool proxies)
{
    auto copy = std::make_unique<Clip>(QString(), QString(), 0);
    for (const Segment *segment : clip.segments()) {
        if (!segment)
            continue;
        auto *chapter = new Segment(
            proxies ? segment->proxyPath() : segment->filePath(), segment->recordingStart(),
            segment->recordingEnd(), segment->chapterIndex(), segment->videoCodecType(),
            segment->audioSampleRate(), segment->audioChannelCount(), copy.get());
        chapter->setIsCopied(segment->isCopied());
        chapter->setClip(copy.get());
    }
    return copy;
}

} // namespace

bool existsForAll(const QList<Segment *> &segments, const QString &libraryRoot)
{
    bool any = false;
    for (const Segment *segment : segments) {
        if (!segment)
            continue;
        const QString proxy = segment->resolvedProxyPath(libraryRoot);
        if (proxy.isEmpty() || !QFileInfo(proxy).isFile())
            return false;
        any = true;
    }
    // Still false for an empty list or one of null segments only, which would otherwise pass as
    // complete.
    return any;
}

std::unique_ptr<Clip> proxyCopy(const Clip &clip, const QString &libraryRoot, Trim trim)
{
    if (!existsForAll(clip.segments(), libraryRoot))
        return nullptr;
    std::unique_ptr<Clip> copy = copyOf(clip, true);
    if (trim == Trim::AsClip) {
        copy->setTrimIn(clip.trimIn());
        copy->setTrimOut(clip.trimOut());
    } else {
        // Zero at both ends is how a copy is set to run over its whole length.
        copy->setTrimIn(MediaTime::zero());
        copy->setTrimOut(MediaTime::zero());
    }
    return copy;
}

std::unique_ptr<Clip> untrimmedCopy(const Clip &clip, const QString &libraryRoot)
{
    if (std::unique_ptr<Clip> proxies = proxyCopy(clip, libraryRoot, Trim::Untrimmed))
        return proxies;
    std::unique_ptr<Clip> copy = copyOf(clip, false);
    copy->setTrimIn(MediaTime::zero());
    copy->setTrimOut(MediaTime::zero());
    return copy;
}

QCoro::Task<ClipPlaybackItemPtr> buildProxyItem(std::shared_ptr<ClipCompositionBuilder> builder,
                                                QPointer<Clip> clip)
{
    if (!builder || !clip)
        co_return ClipPlaybackItemPtr{};
    // Held in this coroutine's frame until the build is done, because the builder gets only a raw
    // pointer to it.
    const std::unique_ptr<Clip> copy =
        proxyCopy(*clip, builder->libraryRoot().toLocalFile(), Trim::AsClip);
    if (!copy)
        co_return ClipPlaybackItemPtr{};
    // The clip is last read here, before the wait, so it may be deleted while the build runs.
    auto building = builder->buildItem(copy.get(), clip->markers());
    std::optional<ClipPlaybackItem> built = co_await building;
    if (!built)
        co_return ClipPlaybackItemPtr{};
    co_return std::make_shared<const ClipPlaybackItem>(std::move(*built));
}

} // namespace tarnwick::playback::proxyfootage
