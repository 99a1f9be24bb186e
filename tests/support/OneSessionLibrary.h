#pragma once

// A real store in a temporary library with one session, whose clips the playback, review and
// presentation tests build, play and edit. Header-only: it needs the model library, which only
// the tests that include it link.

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
#include <QUrl>
#include <memory>

namespace tarnwick::test {

struct MarkerSpec {
    double seconds;
    QString text;
};

// The store lives in a temporary library; segments reference their files by absolute path.
class OneSessionLibrary {
public:
    OneSessionLibrary()
    {
        auto opened = ModelContainer::open(m_dir.filePath(QStringLiteral("metadata.sqlite")));
        m_container = std::move(opened).valueOr(nullptr);
        if (!m_container) {
            m_error = opened.error();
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

    // A clip by `student` over `files` (chapters in this order, each recorded over
    // `chapterSeconds`), trimmed to [trimIn, trimOut] seconds; a trimOut not after trimIn
    // leaves no out point. Without files the clip has no footage and cannot be built.
    Clip *addClip(const QString &title, const QString &student, const QStringList &files,
                  double trimIn, double trimOut, qint64 chapterSeconds,
                  const QList<MarkerSpec> &markers = {})
    {
        auto *clip = new Clip(title, student, m_nextOrder++);
        clip->setProject(m_project);
        clip->setTrimIn(MediaTime::fromSeconds(trimIn));
        clip->setTrimOut(MediaTime::fromSeconds(trimOut));
        context()->insert(clip);
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        qint64 index = 1;
        for (const QString &file : files) {
            auto *segment = new Segment(file, start, start.addSecs(chapterSeconds), index++,
                                        QStringLiteral("avc1"), 48000, 2);
            segment->setIsCopied(false);
            segment->setClip(clip);
            context()->insert(segment);
        }
        for (const MarkerSpec &m : markers) {
            const MediaTime t = MediaTime::fromSeconds(m.seconds);
            auto *marker = new Marker(t.value, t.timescale, m.text);
            marker->setClip(clip);
            context()->insert(marker);
        }
        return clip;
    }

    // The same by "Student <title>", over chapters recorded over 10 s each.
    Clip *addClip(const QString &title, const QStringList &files, double trimIn, double trimOut,
                  const QList<MarkerSpec> &markers = {})
    {
        return addClip(title, QStringLiteral("Student ") + title, files, trimIn, trimOut, 10,
                       markers);
    }

    Result<> save() { return context()->save(); }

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

} // namespace tarnwick::test
