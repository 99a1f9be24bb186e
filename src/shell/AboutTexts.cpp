/*
 * Puts the about panel's texts together from the build facts: of() starts from fixed words and
 * fallbacks, then adds to the credits only the facts that are given, using buildTime() for the
 * stamp.
 */
#include "shell/AboutTexts.h"

#include "ui/DateFormat.h"

#include <QDateTime>

namespace tarnwick::shell {

namespace {

QString orElse(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString AboutTexts::buildTime(const QString &stamp, const QLocale &locale)
{
    const QDateTime time = QDateTime::fromString(stamp, Qt::ISODate);
    if (!time.isValid())
        return stamp;
    // A stamp ending in T12:00:00Z reads as 14:00 in a zone two hours ahead of UTC.
    const QDateTime local = time.toLocalTime();
    return ui::abbreviatedDate(local.date(), locale) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

AboutTexts AboutTexts::of(const BuildFacts &build, const QLocale &locale)
{
    AboutTexts texts;
    texts.applicationName = QStringLiteral("Tarnwick");
    texts.version = orElse(build.version, "1.0");
    texts.buildNumber = build.buildNumber;
    texts.credits = QStringLiteral("Tarnwick helps dive instructors import GoPro footage, review "
                                   "clips, add timed notes, and present a sequenced debrief.\n\n"
                                   "Built for fast post-dive review and fullscreen student "
                                   "feedback.");
    // Collected first so that the blank line before them appears only if there is one. A build
    // number of 42 without a time adds just "Build: 42".
    QStringList facts;
    if (!build.buildNumber.isEmpty())
        facts << QStringLiteral("Build: ") + build.buildNumber;
    if (!build.buildTime.isEmpty())
        facts << QStringLiteral("Built: ") + buildTime(build.buildTime, locale);
    if (!facts.isEmpty())
        texts.credits += QStringLiteral("\n\n") + facts.join(QLatin1Char('\n'));
    return texts;
}

} // namespace tarnwick::shell
