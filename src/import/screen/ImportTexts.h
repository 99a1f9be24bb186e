#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

// The words and formats of the import screen, in the user's locale.
namespace tarnwick::importing {

// The complete date without time: weekday, day, month and year ("Friday, 14 March 2025").
QString completeDate(const QDate &day, const QLocale &locale = QLocale());

// A byte count in decimal units as the locale writes numbers ("1.3 GB", "1,3 GB").
QString fileSize(qint64 bytes, const QLocale &locale = QLocale());

// A day's footage size with its proxies' apart ("4.2 GB + 310 MB proxies"); the footage's
// alone when the day has no proxies.
QString daySize(qint64 footageBytes, qint64 proxyBytes, const QLocale &locale = QLocale());

// The title of the row of recordings made with an unset camera clock.
QString unsetClockTitle();

// Their files' count and size ("3 files · 1.2 GB + 80 MB proxies").
QString unsetClockSize(qint64 files, qint64 footageBytes, qint64 proxyBytes,
                       const QLocale &locale = QLocale());

// How many clips a day holds ("1 clip", "1,204 clips").
QString clipCount(qint64 clips, const QLocale &locale = QLocale());

// Which cameras recorded a day, given each camera's model (empty when unknown): the model of
// one camera ("HERO11 Black"); with the count for several ("HERO11 Black · 2 cameras"), their
// models in the order given when they differ ("HERO11 Black, HERO5 Black · 2 cameras"), a
// camera without a model as "GoPro". Empty for none.
QString dayCameras(const QStringList &models, const QLocale &locale = QLocale());

// "Import " and the day as an abbreviated date.
QString importButtonText(const QDate &day, const QLocale &locale = QLocale());

// The completion alert's message for a finished import of the day.
QString importDoneMessage(qint64 importedClips, const QDate &day,
                          const QLocale &locale = QLocale());

} // namespace tarnwick::importing
