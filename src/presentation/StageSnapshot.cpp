/*
 * Shows a small, repeatedly renewed picture of an item that may live in another window. When the
 * Delay runs out, grab() reads back the source's window, cuts out the source's area and keeps it
 * scaled in m_image; paint() draws that on black. Source and own size feed updateShownRect(),
 * which keeps m_shownRect current independently of the grabs.
 */
#include "presentation/StageSnapshot.h"

#include "ui/DrawingGeometry.h"

#include <QPainter>
#include <QQuickWindow>

namespace tarnwick::presentation {

StageSnapshot::StageSnapshot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    makeTimer();
}

StageSnapshot::~StageSnapshot() = default;

void StageSnapshot::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    disconnect(m_sourceWidth);
    disconnect(m_sourceHeight);
    m_source = source;
    if (source) {
        m_sourceWidth =
            connect(source, &QQuickItem::widthChanged, this, &StageSnapshot::updateShownRect);
        m_sourceHeight =
            connect(source, &QQuickItem::heightChanged, this, &StageSnapshot::updateShownRect);
    }
    updateShownRect();
    Q_EMIT sourceChanged();
}

void StageSnapshot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    updateShownRect();
}

void StageSnapshot::updateShownRect()
{
    const QSizeF source = m_source ? m_source->size() : QSizeF();
    const QRectF shown = ui::pictureRect(size(), source);
    if (shown == m_shownRect)
        return;
    m_shownRect = shown;
    Q_EMIT shownRectChanged();
}

void StageSnapshot::setInterval(int interval)
{
    // Clamped before the comparison: with the interval at 1, setting 0 or -5 changes nothing and
    // leaves the running delay alone.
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
    // The old Delay is destroyed here together with its connection, so a new interval or clock
    // starts a full new wait.
    m_timer = std::make_unique<Delay>(std::chrono::milliseconds(m_interval), m_clock);
    connect(m_timer.get(), &Delay::elapsed, this, &StageSnapshot::grab);
    m_timer->start();
}

void StageSnapshot::grab()
{
    // Only while the presenter's window shows: a grab reads the whole window back.
    QQuickWindow *own = this->window();
    QQuickWindow *window = m_source ? m_source->window() : nullptr;
    if (own && own->isExposed() && window && window->isExposed() && isVisible() && width() >= 1 &&
        height() >= 1) {
        // The window as the room sees it, video and overlays alike: a layer of the item would
        // leave out the video, which mpv draws into a framebuffer of its own.
        const QImage frame = window->grabWindow();
        const QRectF area = m_source->mapRectToScene(m_source->boundingRect());
        const qreal ratio = window->devicePixelRatio();
        // The grabbed image is measured in device pixels, the scene in logical ones: at ratio 1.5
        // an item at x 100, 400 wide, is cut out at 150, 600 wide.
        const QRect part(qRound(area.x() * ratio), qRound(area.y() * ratio),
                         qRound(area.width() * ratio), qRound(area.height() * ratio));
        if (!frame.isNull()) {
            m_image = frame.copy(part).scaled(size().toSize(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
            ++m_grabs;
            update();
            Q_EMIT grabbed();
        }
    }
    // Reached after skipped grabs too, so the picture is renewed again once both windows are
    // exposed.
    m_timer->start();
}

void StageSnapshot::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), Qt::black);
    if (m_image.isNull())
        return;
    // The item may have been resized since the grab, so the image is fitted anew: 200 by 100 in a
    // 300 by 300 item is drawn 300 by 150, from y 75.
    QRectF target(QPointF(), m_image.size().scaled(size().toSize(), Qt::KeepAspectRatio));
    target.moveCenter(boundingRect().center());
    painter->drawImage(target, m_image);
}

} // namespace tarnwick::presentation
