#pragma once

#include "import/ChapterFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace tarnwick {

// The command line's JSON forms. Timestamps are UTC with milliseconds.
namespace cli {

QString timestampJson(const QDateTime &time);
QJsonArray groupsJson(const QList<GoProClipGroup> &groups);
// A camera's model, firmware and serial, each only where the file names it.
QJsonObject cameraJson(const media::CameraIdentity &camera);

} // namespace cli
} // namespace tarnwick
