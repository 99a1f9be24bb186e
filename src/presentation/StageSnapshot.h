#pragma once

#include "model/Delay.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Delay.h")

namespace tarnwick {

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

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void intervalChanged();
    void clockChanged();
    void grabbed();

private:
    void makeTimer();
    void grab();

    QPointer<QQuickItem> m_source;
    int m_interval = 250;
    QPointer<ManualClock> m_clock;
    std::unique_ptr<Delay> m_timer;
    QImage m_image;
    int m_grabs = 0;
};

} // namespace tarnwick
