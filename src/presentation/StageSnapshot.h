#pragma once

#include "model/Delay.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Delay.h")

namespace tarnwick::presentation {

// The picture of another window's item, small, taken again every `interval`: the presenter's
// copy of what the room sees. A player draws into one view only (one render context per
// player), so the presenter's screen shows a grab of the audience's window, notes and all.
// Overlays in the picture's own coordinates (a drawing, later) go over this item.
class StageSnapshot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged FINAL)
    // Null for the real clock.
    Q_PROPERTY(tarnwick::ManualClock *clock READ clock WRITE setClock NOTIFY clockChanged FINAL)
    // Grabs taken so far.
    Q_PROPERTY(int grabCount READ grabCount NOTIFY grabbed FINAL)
    // Where the source's picture lies in this item (its shape kept, centred), before the first
    // grab too: overlays in the source's coordinates go there.
    Q_PROPERTY(QRectF shownRect READ shownRect NOTIFY shownRectChanged FINAL)

public:
    explicit StageSnapshot(QQuickItem *parent = nullptr);
    ~StageSnapshot() override;

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    int interval() const { return m_interval; }
    void setInterval(int interval);
    ManualClock *clock() const { return m_clock; }
    void setClock(ManualClock *clock);
    int grabCount() const { return m_grabs; }
    QImage image() const { return m_image; }
    QRectF shownRect() const { return m_shownRect; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void intervalChanged();
    void clockChanged();
    void grabbed();
    void shownRectChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void makeTimer();
    void grab();
    void updateShownRect();

    QPointer<QQuickItem> m_source;
    int m_interval = 250;
    QPointer<ManualClock> m_clock;
    std::unique_ptr<Delay> m_timer;
    QImage m_image;
    QRectF m_shownRect;
    QMetaObject::Connection m_sourceWidth, m_sourceHeight;
    int m_grabs = 0;
};

} // namespace tarnwick::presentation
