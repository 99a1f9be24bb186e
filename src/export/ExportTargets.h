#pragma once

#include "export/Exporter.h"

#include <QList>
#include <QString>

namespace tarnwick {
class Project;
} // namespace tarnwick

namespace tarnwick::exporting {

// A student of a session and how many of the session's presentable clips are theirs.
struct StudentClips {
    QString student;
    int clipCount = 0;
    friend bool operator==(const StudentClips &, const StudentClips &) = default;
};

// The students of these presentable clips (names trimmed as the title card shows them), in
// the order they first play.
QList<StudentClips> studentsOf(const QList<Clip *> &presentable);

// One student's film: their clips, in playing order.
ExportTarget studentTarget(const QList<Clip *> &presentable, const QString &student,
                           const QDate &date);
// Every presentable clip, every student.
ExportTarget wholeSessionTarget(const QList<Clip *> &presentable, const QDate &date);

} // namespace tarnwick::exporting
