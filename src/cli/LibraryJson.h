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

} // namespace cli
} // namespace tarnwick
