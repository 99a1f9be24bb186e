/*
 * Keeps players whose owners are done with them, so that a later owner can reuse the mpv handle
 * and its threads. giveBack resets a player and appends it to the idle list; take removes the
 * first idle one that matches the request, or returns null. Idle players are children of the pool,
 * and take leaves that parent in place.
 */
#include "media/PlayerPool.h"

#include "media/MpvCore.h"
#include "media/PlaybackSettings.h"
#include "media/QueuePlayer.h"

#include <QCoreApplication>
#include <algorithm>

namespace tarnwick::media {

namespace {

// The review's two screens and its scrub player, or a debrief's two stage players.
constexpr int kSharedCapacity = 3;

PlayerPool::Kind kindOf(const Player &player)
{
    return qobject_cast<const QueuePlayer *>(&player) ? PlayerPool::Kind::Queue
                                                      : PlayerPool::Kind::Single;
}

// No renderer holds its handle: a new one may be attached.
bool unrendered(const Player &player)
{
    const std::shared_ptr<MpvCore> core = player.core();
    return core && core->renderContextCount() == 0;
}

} // namespace

PlayerPool::PlayerPool(int capacity, QObject *parent)
    : QObject(parent), m_capacity(std::max(capacity, 0))
{
}

PlayerPool::~PlayerPool()
{
    for (const Idle &idle : std::as_const(m_idle))
        delete idle.player.data();
}

PlayerPool &PlayerPool::shared()
{
    // Goes with the application, before the libraries its players use.
    static QPointer<PlayerPool> pool;
    // The pointer clears itself when the application deletes the pool, so a later call makes a new
    // one.
    if (!pool)
        pool = new PlayerPool(kSharedCapacity, QCoreApplication::instance());
    return *pool;
}

Player *PlayerPool::take(Kind kind, PlaybackSettings *settings, VideoOutput output)
{
    m_idle.removeIf([](const Idle &idle) { return !idle.player; });
    for (qsizetype i = 0; i < m_idle.size(); ++i) {
        const Idle &idle = m_idle[i];
        // Settings gone since it was made no longer tell what it follows.
        const bool sameSettings =
            idle.hadSettings ? idle.settings && idle.settings == settings : settings == nullptr;
        // A rendering player whose old view has not yet freed its render context is passed over
        // but stays idle for a later call.
        if (idle.kind != kind || idle.output != output || !sameSettings ||
            (output == VideoOutput::Render && !unrendered(*idle.player)))
            continue;
        return m_idle.takeAt(i).player;
    }
    return nullptr;
}

void PlayerPool::giveBack(Player *player)
{
    if (!player)
        return;
    for (const Idle &idle : std::as_const(m_idle))
        if (idle.player == player)
            return;
    // Such a player could not be reused: one whose settings are gone matches no request in take,
    // and setParent needs both objects on the same thread.
    if (!player->core() || m_capacity == 0 || player->thread() != thread() ||
        (player->wasMadeWithSettings() && !player->settings())) {
        player->resetForReuse();
        player->deleteLater();
        return;
    }
    player->resetForReuse();
    player->setParent(this);
    m_idle.append({player, kindOf(*player), player->settings(), player->wasMadeWithSettings(),
                   player->rendersVideo() ? VideoOutput::Render : VideoOutput::None});
    trim();
}

bool PlayerPool::holds(const Player *player) const
{
    return player && std::any_of(m_idle.begin(), m_idle.end(),
                                 [player](const Idle &idle) { return idle.player == player; });
}

int PlayerPool::lentCount() const
{
    // Counts by parent: a taken player counts as lent until it is given back, reparented or
    // destroyed.
    const QList<Player *> children = findChildren<Player *>(Qt::FindDirectChildrenOnly);
    return int(std::count_if(children.begin(), children.end(),
                             [this](const Player *player) { return !holds(player); }));
}

void PlayerPool::setCapacity(int capacity)
{
    m_capacity = std::max(capacity, 0);
    trim();
}

void PlayerPool::trim()
{
    m_idle.removeIf([](const Idle &idle) { return !idle.player; });
    // The longest idle go first: with a capacity of 3, a fourth player given back pushes out the
    // front one.
    while (m_idle.size() > m_capacity) {
        Player *oldest = m_idle.takeFirst().player;
        // Deletion waits for the event loop; without a parent the player is not counted as lent
        // meanwhile.
        oldest->setParent(nullptr);
        oldest->deleteLater();
    }
}

} // namespace tarnwick::media
