/*
 * Tracks a window's normal geometry and maximized state in memory as it changes, and stores both
 * in QSettings only when save() is called. On the next run recalled() reads them back and passes
 * the geometry through fitted(), since the screens may have changed. Both sides use the same
 * settings group, so it must stay the same between runs.
 */
#include "shell/WindowFrameMemory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace tarnwick::shell {

namespace {

const QString kGeometry = QStringLiteral("geometry");
const QString kMaximized = QStringLiteral("maximized");

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    // Widened before multiplying, so a large area cannot overflow int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

WindowFrameMemory::WindowFrameMemory(QString settingsGroup, QObject *parent)
    : QObject(parent), m_group(std::move(settingsGroup))
{
}

WindowFrameMemory::~WindowFrameMemory() = default;

QRect WindowFrameMemory::fitted(QRect saved, const QList<QRect> &screens, QSize minimumSize)
{
    if (screens.isEmpty() || !saved.isValid())
        return saved;
    // The first screen stands when none overlaps. The comparison below is strict, so on a tie the
    // earlier screen wins.
    QRect area = screens.first();
    qint64 best = 0;
    for (const QRect &screen : screens) {
        if (const qint64 o = overlap(saved, screen); o > best) {
            best = o;
            area = screen;
        }
    }
    // A frame wholly on its screen is returned as it is, even below the minimum size.
    if (area.contains(saved))
        return saved;
    // The screen has the last word over the minimum: 1000x700 on an 800x600 area with a 900x560
    // minimum becomes 800x600, then 900x600, then 800x600 again.
    QSize size = saved.size().boundedTo(area.size()).expandedTo(minimumSize);
    size = size.boundedTo(area.size());
    QRect frame(saved.topLeft(), size);
    // QRect's right() is left + width - 1, hence the + 1. On an area 1920 wide, a 900 wide frame
    // can start at 1020 at most. The size already fits, so the upper bound never falls below the
    // lower.
    frame.moveLeft(qBound(area.left(), frame.left(), area.right() - frame.width() + 1));
    frame.moveTop(qBound(area.top(), frame.top(), area.bottom() - frame.height() + 1));
    return frame;
}

std::optional<WindowFrameMemory::Frame> WindowFrameMemory::recalled(QSize minimumSize) const
{
    QSettings settings;
    settings.beginGroup(m_group);
    // A missing key reads as a null rectangle, which is not valid.
    const QRect saved = settings.value(kGeometry).toRect();
    if (!saved.isValid())
        return std::nullopt;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return Frame{fitted(saved, screens, minimumSize), settings.value(kMaximized).toBool()};
}

void WindowFrameMemory::follow(QWindow *window)
{
    // Otherwise the earlier window's signals would go on triggering notes.
    if (m_window)
        m_window->disconnect(this);
    m_window = window;
    if (!window)
        return;
    for (auto changed :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, changed, this, &WindowFrameMemory::noteFrame);
    connect(window, &QWindow::windowStateChanged, this, &WindowFrameMemory::noteFrame);
    noteFrame();
}

void WindowFrameMemory::noteFrame()
{
    // A hidden, minimized or full-screen window leaves the last noted values alone.
    if (!m_window || !m_window->isVisible())
        return;
    const Qt::WindowStates states = m_window->windowStates();
    if (states & (Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    m_maximized = states & Qt::WindowMaximized;
    if (!m_maximized)
        m_normalGeometry = m_window->geometry();
}

void WindowFrameMemory::save()
{
    // Catches the present state. If the window is already hidden or gone, the values noted earlier
    // are written; with no normal frame noted, the stored ones stay.
    noteFrame();
    if (!m_normalGeometry.isValid())
        return;
    QSettings settings;
    settings.beginGroup(m_group);
    settings.setValue(kGeometry, m_normalGeometry);
    settings.setValue(kMaximized, m_maximized);
    settings.sync();
}

} // namespace tarnwick::shell
