#include "ui/DateFormat.h"

#include <QRegularExpression>

namespace tarnwick::ui {

QString abbreviatedDatePattern(const QLocale &locale)
{
    // The locale's own long date, its words and order kept, without the weekday and with the
    // month's short name.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression leadingWeekday(QStringLiteral("^dddd[,\\s]*"));
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd"));
    pattern.remove(leadingWeekday);
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    pattern = pattern.trimmed();
    // A locale without a long format of its own (C) still names day, month and year.
    if (!pattern.contains(QLatin1Char('d')) || !pattern.contains(QLatin1Char('y')))
        return QStringLiteral("d MMM yyyy");
    return pattern;
}

QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, abbreviatedDatePattern(locale));
}

QString Formats::abbreviatedDate(const QDateTime &timestamp)
{
    // Converted before the day is taken: 23:30 UTC on 14 March is already 15 March at UTC+1.
    return ui::abbreviatedDate(timestamp.toLocalTime().date());
}

} // namespace tarnwick::ui
