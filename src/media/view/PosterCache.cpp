/*
 * Turns what a poster shows into a SHA-1 name and keeps the picture as a JPEG file of that name in
 * one folder. A caller takes a key from keyFor() and uses the same key for read() and, when that
 * finds nothing, for write(). Footage that changes hashes to a new name, so an old file is passed
 * over and not overwritten.
 */
#include "media/view/PosterCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarnwick::media {

PosterCache::PosterCache(QString folder) : m_folder(std::move(folder)) {}

QString PosterCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/posters");
}

QByteArray PosterCache::keyFor(const QStringList &chapters, const MediaTime &at,
                               const QByteArray &variant)
{
    if (chapters.isEmpty() || !at.isNumeric())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &path : chapters) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            return {};
        hash.addData(QFile::encodeName(file.absoluteFilePath()));
        // A path cannot contain a zero byte, so this one marks its end: "a1" of size 2 and "a" of
        // size 12 hash differently.
        hash.addData(QByteArrayView("\0", 1));
        const qint64 modified =
            file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
        hash.addData(QByteArray(QByteArray::number(file.size()) + ' ' +
                                QByteArray::number(modified) + '\n'));
    }
    // Exact: 300/600 and 1/2 are one time, but the key need not know that.
    hash.addData(QByteArray(QByteArray::number(at.value) + '/' + QByteArray::number(at.timescale)));
    // An empty variant adds nothing, not even the newline, so the key equals one made without the
    // argument.
    if (!variant.isEmpty())
        hash.addData(QByteArray('\n' + variant));
    return hash.result().toHex();
}

QString PosterCache::fileFor(const QByteArray &key) const
{
    return m_folder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".jpg");
}

QImage PosterCache::read(const QByteArray &key) const
{
    if (key.isEmpty())
        return {};
    QImageReader reader(fileFor(key), "jpeg");
    return reader.read();
}

Result<> PosterCache::write(const QByteArray &key, const QImage &image) const
{
    if (!QDir().mkpath(m_folder))
        return Failure{QStringLiteral("Cannot make the poster cache folder %1").arg(m_folder)};
    // QSaveFile writes to a temporary file that commit() renames, so a poster thread reading the
    // same key never meets half a JPEG.
    QSaveFile file(fileFor(key));
    if (!file.open(QIODevice::WriteOnly))
        return Failure{file.errorString()};
    if (!image.save(&file, "jpeg", 85)) {
        file.cancelWriting();
        return Failure{QStringLiteral("Cannot encode the poster of %1").arg(file.fileName())};
    }
    if (!file.commit())
        return Failure{file.errorString()};
    return {};
}

} // namespace tarnwick::media
