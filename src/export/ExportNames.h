#pragma once

#include "model/Result.h"

#include <QDate>
#include <QString>

namespace tarnwick::exporting {

// A name from user input made safe as one file name: no separators, no control or reserved
// characters, no leading dot, not empty, at most 120 characters.
QString safeFileStem(const QString &text);

// "<date> <student>", or "<date> Whole Session" for an empty student, made safe.
QString exportStem(const QDate &date, const QString &student);

// A fresh hidden temporary file in `folder` for the film named `stem`; its path.
Result<QString> createPartialFile(const QString &folder, const QString &stem);

// Gives the finished temporary file its name: "<stem>.mp4", or "<stem> (2).mp4" and so on
// when taken. Never replaces a file, also one made meanwhile. The final path.
Result<QString> publishFilm(const QString &partialPath, const QString &folder, const QString &stem);

} // namespace tarnwick::exporting
