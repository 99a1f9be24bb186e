#pragma once

// A real store with clips over generated footage, for the presentation controller's tests and
// benchmark.

#include "MediaFixtures.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/MediaTime.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tarnwick::test {

inline MediaTime sec(double s)
{
    return MediaTime::fromSeconds(s);
}

struct MarkerSpec {
    double seconds;
    QString text;
};

// The store lives in a temporary library; segments reference their files by absolute path.
class PresentationLibrary {
public:
    PresentationLibrary()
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

    // A clip over `files` (chapters in this order), trimmed to [trimIn, trimOut] seconds; a
    // trimOut not after trimIn leaves no out point.
    Clip *addClip(const QString &title, const QStringList &files, double trimIn, double trimOut,
                  const QList<MarkerSpec> &markers = {})
    {
        auto *clip = new Clip(title, QStringLiteral("Student ") + title, m_nextOrder++);
        clip->setProject(m_project);
        clip->setTrimIn(sec(trimIn));
        clip->setTrimOut(sec(trimOut));
        context()->insert(clip);
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        qint64 index = 1;
        for (const QString &file : files) {
            auto *segment = new Segment(file, start, start.addSecs(10), index++,
                                        QStringLiteral("avc1"), 48000, 2);
            segment->setIsCopied(false);
            segment->setClip(clip);
            context()->insert(segment);
        }
        for (const MarkerSpec &m : markers) {
            const MediaTime t = sec(m.seconds);
            auto *marker = new Marker(t.value, t.timescale, m.text);
            marker->setClip(clip);
            context()->insert(marker);
        }
        return clip;
    }

    bool save(QString *error = nullptr) { return context()->save(error); }

    // The store file and its write-ahead log, as they are on disk now.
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

// Footage shared by every case: small frames, frame times on exact twentieths of a second.
struct PresentationFootage {
    QString two;    // 2 s with sound
    QString longer; // 26 s, no sound
    QString one;    // 1 s, for chapters
    QString silent; // 2 s, no sound: exactly 2 s long, for queued chapters
    QString error;

    bool make(const QString &folder)
    {
        auto video = [&](const QString &name, double seconds, bool audio) {
            VideoFixture f;
            f.seconds = seconds;
            f.width = 64;
            f.height = 36;
            f.fps = 20;
            f.audio = audio;
            f.greyFrames = true; // every frame a key frame
            const QString path = folder + QLatin1Char('/') + name;
            return makeVideo(path, f, &error) ? path : QString();
        };
        two = video(QStringLiteral("two.mp4"), 2.0, true);
        longer = video(QStringLiteral("long.mp4"), 26.0, false);
        one = video(QStringLiteral("one.mp4"), 1.0, true);
        silent = video(QStringLiteral("silent.mp4"), 2.0, false);
        return !two.isEmpty() && !longer.isEmpty() && !one.isEmpty() && !silent.isEmpty();
    }
};

} // namespace tarnwick::test
