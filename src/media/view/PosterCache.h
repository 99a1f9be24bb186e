#pragma once

#include "model/MediaTime.h"
#include "model/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tarnwick::media {

// Poster frames kept between runs, one JPEG file each in a folder of the user's cache, never
// in the library. A poster is known by every chapter's path, size and modification time and
// by the time it shows, so footage that changes gets a new one.
class PosterCache {
public:
    explicit PosterCache(QString folder);

    // "posters" in the application's folder of the user's cache ($XDG_CACHE_HOME).
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // Empty when a chapter is not a readable file: its footage is missing. `variant` tells
    // apart pictures of the same frame made differently (a colour correction's cacheKey).
    static QByteArray keyFor(const QStringList &chapters, const MediaTime &at,
                             const QByteArray &variant = {});

    // A null image when there is none (or it cannot be read).
    QImage read(const QByteArray &key) const;
    // Written whole or not at all; fails with the system's message.
    Result<> write(const QByteArray &key, const QImage &image) const;

private:
    QString fileFor(const QByteArray &key) const;
    QString m_folder;
};

} // namespace tarnwick::media
