#pragma once

#include "MediaFixtures.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarnwick::test {

// One generated file of a footage tree.
struct FootageFile {
    QString relativePath;
    QDateTime creationTime; // invalid: none in the container
    double seconds = 1.0;
    bool audio = false;
};

// Writes every file below root (folders made as needed). Video-only 1 s files at 30 fps last
// exactly one second, which keeps gap arithmetic in tests exact.
Result<> makeFootageTree(const QString &root, const QList<FootageFile> &files);

// Writes bytes to a file below root; false when it cannot.
bool writeFile(const QString &root, const QString &relativePath, const QByteArray &bytes);

} // namespace tarnwick::test
