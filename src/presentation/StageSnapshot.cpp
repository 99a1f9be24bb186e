#include "presentation/StageSnapshot.h"

#include <QPainter>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

namespace tarnwick {

StageSnapshot::StageSnapshot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    makeTimer();
}

StageSnapshot::~StageSnapshot() = default;

void StageSnapshot::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}

void StageSnapshot::setInterval(int interval)
{
    interval = std::max(interval, 1);
    if (interval == m_interval)
        return;
    m_interval = interval;
    makeTimer();
    Q_EMIT intervalChanged();
}

void StageSnapshot::setClock(ManualClock *clock)
{
    if (clock == m_clock)
        return;
    m_clock = clock;
    makeTimer();
    Q_EMIT clockChanged();
}

void StageSnapshot::makeTimer()
{
    m_timer = std::make_unique<Delay>(std::chrono::milliseconds(m_interval), m_clock);
    connect(m_timer.get(), &Delay::elapsed, this, &StageSnapshot::grab);
    m_timer->start();
}

void StageSnapshot::grab()
{
    // One grab at a time; the next waits for it.
    QQuickWindow *window = m_source ? m_source->window() : nullptr;
    if (m_pending || !window || !window->isExposed() || !isVisible() || width() < 1 ||
        height() < 1) {
        m_timer->start();
        return;
    }
    const QSizeF from = m_source->size();
    if (from.isEmpty()) {
        m_timer->start();
        return;
    }
    const QSize to = from.scaled(size(), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    m_pending = m_source->grabToImage(to);
    if (!m_pending) {
        m_timer->start();
        return;
    }
    connect(m_pending.data(), &QQuickItemGrabResult::ready, this, [this] {
        if (m_pending)
            m_image = m_pending->image();
        m_pending.reset();
        ++m_grabs;
        update();
        Q_EMIT grabbed();
        m_timer->start();
    });
}

void StageSnapshot::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), Qt::black);
    if (m_image.isNull())
        return;
    QRectF target(QPointF(), m_image.size().scaled(size().toSize(), Qt::KeepAspectRatio));
    target.moveCenter(boundingRect().center());
    painter->drawImage(target, m_image);
}

} // namespace tarnwick
