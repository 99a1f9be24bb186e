/*
 * Makes a muted player over the untrimmed clip in a coroutine and seeks it to the time last asked
 * for. show() stores the target, then either seeks or starts the build; a finished build seeks to
 * the target current by then, so earlier positions are not queued. A completed seek comes back
 * through m_seeks and turns isShowing on, and end() turns it off. Nothing is built until
 * setSource() has given a clip and a builder.
 */
#include "review/ScrubPreview.h"

#include "media/PlayerPool.h"
#include "model/Clip.h"
#include "playback/ClipCompositionBuilder.h"
#include "playback/ProxyFootage.h"
#include "review/ReviewLog.h"

namespace tarnwick::review {

ScrubPreview::ScrubPreview(Clip *clip, std::shared_ptr<playback::ClipCompositionBuilder> builder,
                           Options options, QObject *parent)
    : ScrubPreview(parent)
{
    setSource(clip, std::move(builder), options);
}

void ScrubPreview::setSource(Clip *clip, std::shared_ptr<playback::ClipCompositionBuilder> builder,
                             Options options)
{
    m_clip = clip;
    m_builder = std::move(builder);
    m_options = options;
}

ScrubPreview::ScrubPreview(QObject *parent) : QObject(parent)
{
    connect(&m_seeks, &CoalescedSeek::shown, this, [this](const MediaTime &time) {
        // A report that arrives after end() must not turn isShowing on again.
        if (!m_active)
            return;
        // The seek reports time within the chapter: 12 s in a chapter that starts at 600 s is clip
        // time 612 s.
        const MediaTime clipTime = time + m_sought;
        setIsShowing(true);
        Q_EMIT frameShown(clipTime);
    });
}

ScrubPreview::~ScrubPreview()
{
    // Cancelled before the player is given back, so that no seek from here is left on a player
    // another screen may take.
    m_seeks.cancel();
    // The next screen's may take it over.
    if (m_player)
        media::PlayerPool::shared().giveBack(m_player);
}

void ScrubPreview::prepare()
{
    // m_building covers the wait during which m_player is still null; without it each move of a
    // drag would start another build. A failed build clears it, so a later call tries again.
    if (m_player || m_building || !m_clip || !m_builder)
        return;
    build();
}

QCoro::Task<> ScrubPreview::build()
{
    m_building = true;
    // This object may be destroyed while the coroutine waits, so no member may be touched after
    // the wait until this pointer is checked.
    QPointer<ScrubPreview> self(this);
    // The copy lives in the coroutine's frame, so the pointer given to the builder stays valid
    // across the wait.
    const std::unique_ptr<Clip> copy =
        playback::proxyfootage::untrimmedCopy(*m_clip, m_builder->libraryRoot().toLocalFile());
    auto building = m_builder->buildItem(copy.get(), {});
    std::optional<playback::ClipPlaybackItem> built = co_await building;
    if (!self)
        co_return;
    m_building = false;
    if (!built) {
        qCInfo(lcReview) << "no picture for drags: the clip's whole length could not be built";
        co_return;
    }
    m_item = std::make_shared<const playback::ClipPlaybackItem>(std::move(*built));
    media::PlayerPool &pool = media::PlayerPool::shared();
    m_player = pool.take(media::PlayerPool::Kind::Single, m_options.playbackSettings,
                         m_options.videoOutput);
    // When the pool has none to give, the new player is tied to the pool rather than to this
    // object, since the destructor hands it over there.
    if (m_player)
        m_player->replaceCurrentItem(m_item->item);
    else
        m_player = new media::Player(m_options.playbackSettings, m_item->item,
                                     m_options.videoOutput, &pool);
    m_player->setVolume(0);
    const auto applyColour = [this] {
        if (m_player && m_clip)
            m_player->setColourCorrection(m_clip->colourCorrection());
    };
    applyColour();
    if (m_clip)
        connect(m_clip.data(), &Clip::colourCorrectionChanged, this, applyColour);
    Q_EMIT playerChanged();
    // If the drag ended during the build, the player simply waits for the next one.
    if (m_active)
        seekToTarget();
}

void ScrubPreview::show(const MediaTime &time)
{
    if (!time.isNumeric())
        return;
    m_active = true;
    m_target = time;
    if (!m_player) {
        prepare();
        return;
    }
    seekToTarget();
}

void ScrubPreview::seekToTarget()
{
    if (!m_player || !m_item)
        return;
    // The whole clip starts at zero: clip time is player time, except that a queue of
    // chapters plays one chapter file at a time.
    media::PlayerItemPtr item = m_item->item;
    MediaTime offset = MediaTime::zero();
    if (m_item->isQueue()) {
        const double t = m_target.seconds();
        // Takes the last chapter that starts at or before the target. With starts at 0, 600 and
        // 1200 s, a target of 700 s picks the second, offset 600 s and local time 100 s; exactly
        // 600 s picks it too. The first is accepted whatever its start, so a target below zero
        // still finds an item.
        for (int i = 0; i < m_item->chapters.size(); ++i) {
            const playback::ClipPlaybackItem::Chapter &chapter = m_item->chapters[i];
            if (i > 0 && chapter.startOffset > t)
                break;
            item = chapter.item;
            offset = MediaTime::fromSeconds(chapter.startOffset);
        }
    }
    if (m_player->currentItem() != item)
        m_player->replaceCurrentItem(item);
    // Set before the seek, because the handler of its result adds it back.
    m_sought = offset;
    MediaTime local = m_target - offset;
    if (local < MediaTime::zero())
        local = MediaTime::zero();
    m_seeks.seek(m_player, local);
}

void ScrubPreview::end()
{
    m_active = false;
    m_seeks.cancel();
    setIsShowing(false);
}

void ScrubPreview::setIsShowing(bool showing)
{
    if (m_isShowing == showing)
        return;
    m_isShowing = showing;
    Q_EMIT isShowingChanged();
}

} // namespace tarnwick::review
