/*
 * Sorts a session's clips into the films that can be made of them. Names are compared trimmed
 * throughout, so “Ann” and “Ann ” are one student.
 */
#include "export/ExportTargets.h"

#include "model/Clip.h"

namespace tarnwick::exporting {

namespace {

QString nameOf(const Clip *clip)
{
    return clip->studentName().trimmed();
}

} // namespace

QList<StudentClips> studentsOf(const QList<Clip *> &presentable)
{
    QList<StudentClips> students;
    // A linear search keeps the order of first appearance: clips of Ann, Bo, Ann give Ann with 2,
    // then Bo with 1.
    for (const Clip *clip : presentable) {
        const QString name = nameOf(clip);
        auto found = std::find_if(students.begin(), students.end(),
                                  [&](const StudentClips &s) { return s.student == name; });
        if (found == students.end())
            students.append({name, 1});
        else
            ++found->clipCount;
    }
    return students;
}

ExportTarget studentTarget(const QList<Clip *> &presentable, const QString &student,
                           const QDate &date)
{
    ExportTarget target{student.trimmed(), date, {}};
    // Keeps the order of the given list; a student without clips gets an empty target.
    for (Clip *clip : presentable)
        if (nameOf(clip) == target.student)
            target.clips.append(clip);
    return target;
}

ExportTarget wholeSessionTarget(const QList<Clip *> &presentable, const QDate &date)
{
    return ExportTarget{QString(), date, presentable};
}

} // namespace tarnwick::exporting
