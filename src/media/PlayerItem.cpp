/*
 * Turns an asset or a composition into what a player loads: a URL and a list of per-entry options.
 * Each constructor fills one source pointer, and url() and loadOptions() branch on the composition
 * at every call. A changed end time therefore shows up only in options asked for afterwards.
 */
#include "media/PlayerItem.h"

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/LocalFilePath.h"
#include "media/MpvNames.h"

namespace tarnwick::media {

namespace {
// Fixed notation keeps tiny times out of exponent form: 1.5 seconds becomes the name, an equals
// sign and 1.500000000.
QString option(const char *name, const MediaTime &time)
{
    return QStringLiteral("%1=%2").arg(QLatin1String(name),
                                       QString::number(time.seconds(), 'f', 9));
}
} // namespace

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset) : m_asset(std::move(asset)) {}

PlayerItem::PlayerItem(std::shared_ptr<Composition> composition)
    : m_composition(std::move(composition))
{
}

PlayerItem::~PlayerItem() = default;

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Asset> asset)
{
    return std::make_shared<PlayerItem>(std::move(asset));
}

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Composition> composition)
{
    return std::make_shared<PlayerItem>(std::move(composition));
}

void PlayerItem::setForwardPlaybackEndTime(const MediaTime &time)
{
    // Validity is compared as well, so a switch between a valid and an invalid time is stored even
    // if the two compare equal.
    if (time == m_forwardPlaybackEndTime && time.isValid() == m_forwardPlaybackEndTime.isValid())
        return;
    m_forwardPlaybackEndTime = time;
    Q_EMIT forwardPlaybackEndTimeChanged();
}

QString PlayerItem::url() const
{
    if (m_composition)
        return m_composition->timelineUrl();
    return m_asset ? localFilePath(m_asset->path()) : QString();
}

QStringList PlayerItem::loadOptions(const MediaTime &start, bool withForwardEnd) const
{
    QStringList options;
    if (m_composition)
        options = m_composition->loadOptions();
    if (start.isNumeric())
        options << option(mpv::option::kStart, start);
    if (withForwardEnd && m_forwardPlaybackEndTime.isNumeric())
        options << option(mpv::option::kEnd, m_forwardPlaybackEndTime);
    return options;
}

} // namespace tarnwick::media
