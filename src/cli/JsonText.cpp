/*
 * Appends single JSON values to a byte array, building the common cases by hand and leaving the
 * rest to Qt's own writer. Each function first checks whether its value is plain enough for the
 * short way; if not, appendAsQtWrites produces the text.
 */
#include "cli/JsonText.h"

#include "cli/LibraryJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace tarnwick::cli {

namespace {

// What Qt writes for one value inside an array, without the brackets.
void appendAsQtWrites(QByteArray &out, const QJsonValue &value)
{
    // The value is wrapped in an array because a QJsonDocument holds only an array or an object at
    // its top.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(text.constData() + 1, text.size() - 2);
}

// Overwrites exactly count characters from the right, padding with zeros: 7 in two places gives
// 07. The value must not be negative.
void appendDigits(char *at, qint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// Days since 1970-01-01 as a proleptic Gregorian date.
void civilFromDays(qint64 days, qint64 *year, int *month, int *day)
{
    // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year. Day 0
    // becomes 719468: era 4, year 369 of it, day 306, which is 1 January 1970.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    *month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// 0001-01-01T00:00:00.000Z and 9999-12-31T23:59:59.999Z: the years written with four digits.
constexpr qint64 kFirstFourDigitMs = -62135596800000LL;
constexpr qint64 kLastFourDigitMs = 253402300799999LL;

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // The whole text is checked before anything is appended, so the fallback never follows a
    // half-written string.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == u'"' || u == u'\\') {
            appendAsQtWrites(out, text.toString());
            return;
        }
    }
    out += '"';
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *at = out.data() + start;
    for (const QChar c : text)
        *at++ = char(c.unicode());
    out += '"';
}

void appendJsonInteger(QByteArray &out, qint64 value)
{
    out += QByteArray::number(value);
}

void appendJsonDouble(QByteArray &out, double value)
{
    // Below 1e15 a whole double converts to qint64 exactly, so 3.0 is written as 3. The sign test
    // also sends negative zero to Qt.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15 &&
        !std::signbit(value)) {
        out += QByteArray::number(qint64(value));
        return;
    }
    appendAsQtWrites(out, value);
}

void appendJsonBool(QByteArray &out, bool value)
{
    out += value ? "true" : "false";
}

void appendJsonTimestamp(QByteArray &out, std::optional<qint64> ms)
{
    if (!ms) {
        out += "\"\"";
        return;
    }
    if (*ms < kFirstFourDigitMs || *ms > kLastFourDigitMs) {
        appendAsQtWrites(out, timestampJson(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC)));
        return;
    }
    constexpr qint64 kMsPerDay = 86400000;
    qint64 days = *ms / kMsPerDay;
    qint64 inDay = *ms % kMsPerDay;
    // Division truncates toward zero, so times before 1970 need a step back: -1 ms becomes day -1
    // at 23:59:59.999.
    if (inDay < 0) {
        inDay += kMsPerDay;
        --days;
    }
    qint64 year = 0;
    int month = 0, day = 0;
    civilFromDays(days, &year, &month, &day);
    char text[] = "\"0000-00-00T00:00:00.000Z\"";
    // Offsets count the opening quote, so the year starts at 1.
    appendDigits(text + 1, year, 4);
    appendDigits(text + 6, month, 2);
    appendDigits(text + 9, day, 2);
    appendDigits(text + 12, inDay / 3600000, 2);
    appendDigits(text + 15, inDay / 60000 % 60, 2);
    appendDigits(text + 18, inDay / 1000 % 60, 2);
    appendDigits(text + 21, inDay % 1000, 3);
    out.append(text, sizeof text - 1);
}

} // namespace tarnwick::cli
