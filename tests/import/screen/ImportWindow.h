#pragma once

// The main window over a library in a temporary folder, with a card detector that watches what
// the test says, and the moves a user makes on the import screen: real mouse clicks and key
// presses. Header-only: only the import screen's tests include it.

#include "MediaFixtures.h"
#include "QuickItems.h"
#include "appsetup/QmlEngineSetup.h"
#include "import/MediaImporter.h"
#include "import/MountInfoVolumeSource.h"
#include "import/VolumeEventSource.h"
#include "import/VolumeMonitor.h"
#include "import/screen/ImportViewState.h"
#include "import/screen/RecordingDayListModel.h"
#include "media/PlaybackSettings.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "services/ApplicationServices.h"
#include "window/ContentViewState.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace tarnwick::test {

// Volumes and events as the test says, delivered like the system's.
class FakeVolumeSource : public importing::VolumeEventSource {
public:
    QList<QUrl> volumes;
    QList<QUrl> mountedVolumes() const override { return volumes; }
    void mount(const QString &root)
    {
        volumes.append(QUrl::fromLocalFile(root));
        Q_EMIT volumeMounted(QUrl::fromLocalFile(root));
    }
    void unmount(const QString &root)
    {
        volumes.removeAll(QUrl::fromLocalFile(root));
        Q_EMIT volumeUnmounted(QUrl::fromLocalFile(root));
    }
};

// The system's mount table, narrowed to the volumes below one folder, so that cards other
// tests mount at the same time are not seen.
class FolderVolumeSource : public importing::VolumeEventSource {
public:
    explicit FolderVolumeSource(const QString &folder) : m_prefix(QDir(folder).absolutePath() + '/')
    {
        connect(&m_system, &importing::VolumeEventSource::volumeMounted, this,
                [this](const QUrl &root) {
                    if (isMine(root))
                        Q_EMIT volumeMounted(root);
                });
        connect(&m_system, &importing::VolumeEventSource::volumeUnmounted, this,
                [this](const QUrl &root) {
                    if (isMine(root))
                        Q_EMIT volumeUnmounted(root);
                });
    }
    QList<QUrl> mountedVolumes() const override
    {
        QList<QUrl> mine;
        for (const QUrl &root : m_system.mountedVolumes())
            if (isMine(root))
                mine.append(root);
        return mine;
    }

private:
    bool isMine(const QUrl &root) const { return root.toLocalFile().startsWith(m_prefix); }
    QString m_prefix;
    importing::MountInfoVolumeSource m_system;
};

// One generated chapter of camera footage: a GoPro name, its start (local time) and length.
struct Chapter {
    QString relativePath; // below the card's DCIM folder or the chosen folder
    QDateTime start;
    double seconds = 1.0;
};

// Writes small real chapters (64×36, with sound) whose recording starts are their creation
// times.
inline Result<> makeChapters(const QString &root, const QList<Chapter> &chapters)
{
    for (const Chapter &c : chapters) {
        VideoFixture f;
        f.width = 64;
        f.height = 36;
        f.seconds = c.seconds;
        f.creationTime = c.start.toUTC();
        if (Result<> made = makeVideo(QDir(root).filePath(c.relativePath), f); !made.ok())
            return made;
    }
    return {};
}

inline QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

class ImportWindow {
public:
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<services::ApplicationServices> services;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    window::ContentViewState *state = nullptr;
    QString library;

    // Opens the library (made when missing) and shows the window over it.
    bool open(const QString &libraryRoot, std::unique_ptr<importing::VolumeEventSource> volumes)
    {
        library = libraryRoot;
        QDir().mkpath(libraryRoot);
        auto opened = ModelContainer::open(QDir(libraryRoot).filePath("metadata.sqlite"));
        container = std::move(opened).valueOr(nullptr);
        if (!container)
            return false;
        services::ApplicationServices::Parts parts;
        parts.playbackSettings = std::make_unique<media::PlaybackSettings>(
            media::PlaybackSettings::AudioMemory::Transient);
        media::PlaybackSettings::makeQuiet(*parts.playbackSettings);
        parts.volumeMonitor = std::make_unique<importing::VolumeMonitor>(std::move(volumes));
        services = std::make_unique<services::ApplicationServices>(
            container->mainContext(), QUrl::fromLocalFile(libraryRoot), std::move(parts));
        engine = appsetup::makeEngine();
        window = window::showMainWindow(*engine, services.get());
        if (!window)
            return false;
        state = window->property("state").value<window::ContentViewState *>();
        return state && QTest::qWaitForWindowExposed(window);
    }

    void close()
    {
        engine.reset();
        services.reset();
        container.reset();
        window = nullptr;
        state = nullptr;
    }

    QQuickItem *root() const { return window->contentItem(); }
    importing::MediaImporter *importer() const { return services->importer(); }
    importing::VolumeMonitor *monitor() const { return services->volumeMonitor(); }

    // The import screen's state while the screen is shown, else null.
    importing::ImportViewState *screen() const
    {
        return window ? window->findChild<importing::ImportViewState *>() : nullptr;
    }

    QStringList texts() const { return shownTexts(root()); }

    // A visible, enabled button with this text (or accessible name), else null.
    QQuickItem *button(const QString &text) const
    {
        QQuickItem *found = findButton(root(), text);
        return found && found->isVisible() && effectiveOpacity(found) > 0 ? found : nullptr;
    }

    // A real click in the middle of the item, once the layouts have placed it.
    void click(QQuickItem *item) const
    {
        QQuickTest::qWaitForPolish(window);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreInWindow(item));
    }
    bool clickButton(const QString &text) const
    {
        QQuickItem *b = button(text);
        if (!b || !b->isEnabled())
            return false;
        click(b);
        return true;
    }
    void press(Qt::Key key) const { QTest::keyClick(window, key); }
};

} // namespace tarnwick::test
