#pragma once

#include "import/ChapterFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The command line's JSON forms. Timestamps are UTC with milliseconds.
namespace tarnwick::cli {

QString timestampJson(const QDateTime &time);
QJsonArray groupsJson(const QList<importing::GoProClipGroup> &groups);
// A camera's model, firmware and serial, each only where the file names it.
QJsonObject cameraJson(const media::CameraIdentity &camera);

} // namespace tarnwick::cli
