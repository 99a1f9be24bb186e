/*
 * Fills a test's root folder with short generated clips and with files of raw bytes.
 */
#include "FootageTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarnwick::test {

Result<> makeFootageTree(const QString &root, const QList<FootageFile> &files)
{
    // The first clip that fails ends the loop with its failure; those made before it stay on disk.
    for (const FootageFile &file : files) {
        VideoFixture fixture;
        fixture.width = 64;
        fixture.height = 36;
        fixture.seconds = file.seconds;
        fixture.audio = file.audio;
        fixture.creationTime = file.creationTime;
        if (Result<> made = makeVideo(QDir(root).filePath(file.relativePath), fixture); !made.ok())
            return made;
    }
    return {};
}

bool writeFile(const QString &root, const QString &relativePath, const QByteArray &bytes)
{
    const QString path = QDir(root).filePath(relativePath);
    // Opening a file does not create its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace tarnwick::test
