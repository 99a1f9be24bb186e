#pragma once

// A real library over generated footage, and what the presentation screens' tests look for in
// a window.

#include "MediaFixtures.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

namespace tarnwick::test {

// A store in a temporary library with one session; segments reference footage by path.
class ScreenLibrary {
public:
    ScreenLibrary()
    {
        StoreOpenError error;
        m_container =
            ModelContainer::open(m_dir.filePath(QStringLiteral("metadata.sqlite")), &error);
        if (!m_container) {
            m_error = error.message();
            return;
        }
        m_project = new Project(QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC),
                                QStringLiteral("2025-03-14"));
        context()->insert(m_project);
    }

    bool isValid() const { return m_dir.isValid() && m_container; }
    QString error() const { return m_error; }
    QString root() const { return m_dir.path(); }
    QUrl rootUrl() const { return QUrl::fromLocalFile(m_dir.path()); }
    QString storePath() const { return m_container->storePath(); }
    ModelContext *context() const { return m_container->mainContext(); }
    Project *project() const { return m_project; }

    // A clip over one file, trimmed to [0, seconds], with notes at the given times. Without a
    // file the clip has no footage and cannot be built.
    Clip *addClip(const QString &title, const QString &student, const QString &file, double seconds,
                  const QList<std::pair<double, QString>> &notes = {})
    {
        auto *clip = new Clip(title, student, m_nextOrder++);
        clip->setProject(m_project);
        clip->setTrimIn(MediaTime::fromSeconds(0));
        clip->setTrimOut(MediaTime::fromSeconds(seconds));
        context()->insert(clip);
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        if (!file.isEmpty()) {
            auto *segment = new Segment(file, start, start.addSecs(qint64(seconds)), 1,
                                        QStringLiteral("avc1"), 48000, 2);
            segment->setIsCopied(false);
            segment->setClip(clip);
            context()->insert(segment);
        }
        for (const auto &[at, text] : notes) {
            const MediaTime t = MediaTime::fromSeconds(at);
            auto *marker = new Marker(t.value, t.timescale, text);
            marker->setClip(clip);
            context()->insert(marker);
        }
        return clip;
    }

    bool save(QString *error = nullptr) { return context()->save(error); }

    // The store file and its write-ahead log as they are on disk now.
    QByteArray storeDigest() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(storePath() + suffix);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
            hash.addData(QByteArrayLiteral("|"));
        }
        return hash.result().toHex();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ModelContainer> m_container;
    Project *m_project = nullptr;
    QString m_error;
    qint64 m_nextOrder = 0;
};

// Colourful frames with sound, small enough to make in a test's set-up.
inline QString makeFootage(const QString &folder, const QString &name, double seconds,
                           QString *error)
{
    VideoFixture f;
    f.seconds = seconds;
    f.width = 320;
    f.height = 180;
    f.fps = 25;
    const QString path = folder + QLatin1Char('/') + name;
    return makeVideo(path, f, error) ? path : QString();
}

// How opaque an item really is: its own opacity times its ancestors'.
inline double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->isVisible() ? item->opacity() : 0;
    return opacity;
}

// Texts the viewer can see: visible, not faded out, with something to say.
inline QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item->isVisible() || item->opacity() == 0)
        return texts;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() &&
        item->metaObject()->indexOfProperty("font") >= 0)
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

inline QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// The first item of a type in the scene (made by repeaters and loaders too, which
// QObject::findChild does not see).
template <typename T> T *findItem(QQuickItem *item)
{
    if (auto *found = qobject_cast<T *>(item))
        return found;
    for (QQuickItem *child : item->childItems())
        if (T *found = findItem<T>(child))
            return found;
    return nullptr;
}

inline QList<QQuickItem *> findAllNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        found << findAllNamed(child, name);
    return found;
}

// A button by its text (for icon buttons, the name they carry for accessibility).
inline QQuickItem *findButton(QQuickItem *item, const QString &text)
{
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findButton(child, text))
            return found;
    return nullptr;
}

inline QPoint centreInWindow(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline QString saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = QStringLiteral(TW_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    window->grabWindow().save(path);
    return path;
}

} // namespace tarnwick::test
