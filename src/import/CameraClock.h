#pragma once

// A camera whose battery ran out starts its clock again at a default date: its recordings
// claim a day they were not made on. Such recordings are recognised and filed under a day
// the user chooses.

#include "import/ChapterFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace tarnwick::importing {

// Whether the camera clock behind a chapter was not set: it claims one of the default dates
// cameras restart at (1 January 2015 or 2016), a day before its model went on sale, or a
// time more than a day after now.
bool isClockUnset(const ChapterFile &chapter, const QDateTime &now);
// A clip by its first chapter, whose date it is filed under.
bool isClockUnset(const GoProClipGroup &group, const QDateTime &now);

// Where recordings of an unset clock are filed.
enum class UnsetClockFiling { ModificationDate, Today };

// The day those clips are filed under: the latest modification date of their chapters, when
// there is one the clock rules accept, else today.
QDate unsetClockFilingDay(const QList<GoProClipGroup> &unsetClips, UnsetClockFiling filing,
                          const QDateTime &now);

// The clip moved to the day (its chapters keep their gaps): it starts at its last chapter's
// modification time less its length where that lies on the day, else at its own time of day.
GoProClipGroup redatedTo(const GoProClipGroup &clip, const QDate &day);

} // namespace tarnwick::importing
