/*
 * Chooses one of three patterns by the order of day, month and year in the locale's short format,
 * then has the locale write the date.
 */
#include "ui/DateFormat.h"

namespace tarnwick::ui {

QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = shortFormat.indexOf(QLatin1Char('d'));
    const qsizetype month = shortFormat.indexOf(QLatin1Char('M'));
    const qsizetype year = shortFormat.indexOf(QLatin1Char('y'));
    QString pattern;
    // "M/d/yy" has month at 0, day at 2 and year at 5, so it takes the second pattern.
    if (year >= 0 && year < month && year < day)
        pattern = QStringLiteral("yyyy MMM d");
    else if (month >= 0 && month < day)
        pattern = QStringLiteral("MMM d, yyyy");
    else
        pattern = QStringLiteral("d MMM yyyy");
    return locale.toString(date, pattern);
}

QString Formats::abbreviatedDate(const QDateTime &timestamp)
{
    // Converted before the day is taken: 23:30 UTC on 14 March is already 15 March at UTC+1.
    return ui::abbreviatedDate(timestamp.toLocalTime().date());
}

} // namespace tarnwick::ui
