#pragma once

#include "model/Result.h"

#include <QJsonObject>
#include <QString>

namespace tarnwick::cli {

struct LibraryCheck {
    QJsonObject report;
    QString summary; // one line
    bool clean = false;
};

// Compares a library's store with its folder, reading the store read-only with plain SQL so
// that values the model would refuse or correct are seen as stored. Changes nothing, except
// that repair removes temporary files no running copy holds. A failure: the library could not
// be checked at all.
Result<LibraryCheck> checkLibrary(const QString &libraryRoot, bool repair);

} // namespace tarnwick::cli
