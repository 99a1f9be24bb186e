#pragma once

// The review screen in a window of its own, and footage for it. Header-only: it needs Qt
// Quick and the review module, which only the tests that include it link.

#include "MediaFixtures.h"
#include "QuickItems.h"
#include "QuietPlayback.h"
#include "model/Clip.h"
#include "review/ClipDetailState.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tarnwick::test {

inline const QByteArray kReviewWindowQml = R"(
import QtQuick
import Tarnwick.Media
import Tarnwick.Model
import Tarnwick.Review

Window {
    id: window
    required property Clip clip
    required property url libraryRoot
    required property PlaybackSettings playbackSettings

    width: 900
    height: 900
    visible: true

    ClipDetailView {
        objectName: "detailView"
        anchors.fill: parent
        clip: window.clip
        libraryRoot: window.libraryRoot
        playbackSettings: window.playbackSettings
    }
}
)";

// Gives the window the keyboard again if another window took it: tests that show windows run
// beside each other on one display, and a window that is not active drops the keys sent to it.
inline bool activate(QWindow *window)
{
    // A loss of the keyboard that has arrived counts before the key is sent.
    QCoreApplication::processEvents();
    if (window->isActive())
        return true;
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

inline void pressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (!activate(window))
        qWarning() << "the window did not become active for" << key;
    QTest::keyClick(window, key, modifiers);
}

// Types `text` into the window's focused item, one key press per character (Latin-1).
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        if (!activate(window))
            qWarning() << "the window did not become active for" << c;
        QTest::keyClick(window, c.toLatin1());
    }
}

// One clip's review screen in a window of its own.
class ReviewWindow {
public:
    ReviewWindow(QQmlApplicationEngine &engine, Clip *clip, const QUrl &libraryRoot)
        : m_engine(engine)
    {
        engine.setInitialProperties(
            {{QStringLiteral("clip"), QVariant::fromValue(clip)},
             {QStringLiteral("libraryRoot"), libraryRoot},
             {QStringLiteral("playbackSettings"), QVariant::fromValue(quietPlayback())}});
        engine.loadData(kReviewWindowQml);
        if (!engine.rootObjects().isEmpty())
            m_window = qobject_cast<QQuickWindow *>(engine.rootObjects().last());
    }
    ~ReviewWindow()
    {
        if (m_window)
            delete m_window.data();
    }
    ReviewWindow(const ReviewWindow &) = delete;
    ReviewWindow &operator=(const ReviewWindow &) = delete;

    // Shown and given the keyboard, as the application's window is.
    bool show()
    {
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        return activate(m_window);
    }
    QQuickWindow *window() const { return m_window; }
    QQuickItem *root() const { return m_window->contentItem(); }
    QQuickItem *named(const char *name) const { return findNamed(root(), QLatin1String(name)); }
    review::ClipDetailState *detail() const
    {
        QQuickItem *view = named("detailView");
        return view ? view->property("detail").value<review::ClipDetailState *>() : nullptr;
    }
    QStringList texts() const { return shownTexts(root()); }

    // A point on the timeline's strip, `x` points from its left end, on the bar.
    QPoint onStrip(double x) const
    {
        QQuickItem *strip = named("timelineStrip");
        return strip->mapToScene(QPointF(x, 0.7 * strip->height() + 1)).toPoint();
    }
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / steps);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
    }
    // Whether the window shows more than black over the item: a video frame has been drawn.
    bool showsPicture(QQuickItem *item) const
    {
        const QImage image = m_window->grabWindow();
        const QRect area =
            item->mapRectToScene(QRectF(0, 0, item->width(), item->height() / 2)).toRect();
        qint64 sum = 0;
        int n = 0;
        for (int y = area.top(); y < area.bottom(); y += 8)
            for (int x = area.left(); x < area.right(); x += 8, ++n)
                sum += qGray(image.pixel(x, y));
        return n > 0 && sum / n > 16;
    }
    // Once the item is laid out: a row just made has no width until the next polish.
    void click(QQuickItem *item)
    {
        if (!QTest::qWaitFor([item] { return item->width() > 0 && item->height() > 0; }))
            qWarning() << "clicking" << item << "before it is laid out";
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(item));
    }

private:
    QQmlApplicationEngine &m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace tarnwick::test
