#pragma once

#include "import/ChapterFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace tarnwick {

class ModelContext;
class Project;

// The command line's JSON forms. Timestamps are UTC with milliseconds.
namespace cli {

QString timestampJson(const QDateTime &time);
QJsonArray groupsJson(const QList<GoProClipGroup> &groups);
// Sessions newest first, clips by order, segments by chapter index, markers by time; a session
// whose own row could not be read is left out.
QJsonArray sessionsJson(const ModelContext &context);
QJsonObject sessionJson(const Project &project);

} // namespace cli
} // namespace tarnwick
