#pragma once

// The main window over a real store in a temporary library, with the user's cache in the same
// temporary folder, and the gestures the list tests make on it.

#include "QuickItems.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tarnwick::test {

class WindowFixture {
public:
    WindowFixture() { QDir().mkpath(root()); }

    // The user's cache for the whole test process (posters go there, and the graphics
    // driver's shader cache, which keeps its folder for the process).
    static QString cacheHome()
    {
        static QTemporaryDir cache;
        static const bool set = qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        Q_UNUSED(set);
        return cache.path();
    }

    QString root() const { return m_dir.filePath(QStringLiteral("Tarnwick")); }
    QString outside(const QString &name = {}) const
    {
        return m_dir.filePath(QStringLiteral("outside/") + name);
    }
    QString storePath() const { return root() + QStringLiteral("/metadata.sqlite"); }
    ModelContext *context() const { return m_container->mainContext(); }
    QQuickWindow *window() const { return m_window; }
    window::ContentViewState *state() const { return m_state; }
    QQuickItem *scene() const { return m_window->contentItem(); }

    bool openStore()
    {
        auto opened = ModelContainer::open(storePath());
        m_container = std::move(opened).valueOr(nullptr);
        return bool(m_container);
    }

    Project *addSession(QDate day, bool archived = false)
    {
        auto *p = new Project(QDateTime(day, QTime(9, 0)), day.toString(Qt::ISODate));
        p->setIsArchived(archived);
        context()->insert(p);
        return p;
    }

    Clip *addClip(Project *session, const QString &title, const QString &student, qint64 order,
                  const QStringList &chapters = {}, bool copied = true)
    {
        auto *clip = new Clip(title, student, order);
        clip->setProject(session);
        context()->insert(clip);
        qint64 index = 1;
        for (const QString &path : chapters) {
            auto *s = new Segment(path, QDateTime(session->date().date(), QTime(9, 0)),
                                  QDateTime(session->date().date(), QTime(9, 0, 2)), index++,
                                  QStringLiteral("avc1"), 48000, 2);
            s->setIsCopied(copied);
            s->setClip(clip);
            context()->insert(s);
        }
        return clip;
    }

    // Shows the main window as the application does.
    bool show()
    {
        m_services = makeTestServices(context(), QUrl::fromLocalFile(root()));
        m_engine = appsetup::makeEngine();
        m_window = window::showMainWindow(*m_engine, m_services.get());
        if (!m_window)
            return false;
        m_state = m_window->property("state").value<window::ContentViewState *>();
        m_window->requestActivate();
        return m_state && QTest::qWaitForWindowExposed(m_window) &&
               QTest::qWaitForWindowActive(m_window);
    }

    // The window goes, and with it everything it showed; the store stays open.
    void closeWindow()
    {
        m_engine.reset();
        m_services.reset();
        m_window = nullptr;
        m_state = nullptr;
    }

    void closeAll()
    {
        closeWindow();
        m_container.reset();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<services::ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    window::ContentViewState *m_state = nullptr;
};

// The first visible item that draws exactly this text.
inline QQuickItem *itemWithText(QQuickItem *item, const QString &text)
{
    if (!item->isVisible() || item->opacity() == 0)
        return nullptr;
    if (item->metaObject()->indexOfProperty("font") >= 0 &&
        item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemWithText(child, text))
            return found;
    return nullptr;
}

inline void clickItem(QQuickWindow *window, QQuickItem *item,
                      Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(window, button, Qt::NoModifier, centreInWindow(item));
}

} // namespace tarnwick::test
