/*
 * Builds the display strings of the import screen from plain values and a locale, without keeping
 * any state. The words are fixed English, while dates and sizes follow the locale. The longer size
 * texts are composed from the shorter ones.
 */
#include "import/screen/ImportTexts.h"

#include "ui/DateFormat.h"

namespace tarnwick::importing {

QString completeDate(const QDate &day, const QLocale &locale)
{
    return locale.toString(day, QLocale::LongFormat);
}

QString fileSize(qint64 bytes, const QLocale &locale)
{
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString daySize(qint64 footageBytes, qint64 proxyBytes, const QLocale &locale)
{
    if (proxyBytes <= 0)
        return fileSize(footageBytes, locale);
    return fileSize(footageBytes, locale) + QStringLiteral(" + ") + fileSize(proxyBytes, locale) +
           QStringLiteral(" proxies");
}

QString unsetClockTitle()
{
    return QStringLiteral("Camera clock not set");
}

QString unsetClockSize(qint64 files, qint64 footageBytes, qint64 proxyBytes, const QLocale &locale)
{
    // One file of 500,000,000 bytes without proxies gives "1 file · 500.0 MB" in an English
    // locale.
    return locale.toString(files) +
           (files == 1 ? QStringLiteral(" file · ") : QStringLiteral(" files · ")) +
           daySize(footageBytes, proxyBytes, locale);
}

QString clipCount(qint64 clips, const QLocale &locale)
{
    return locale.toString(clips) +
           (clips == 1 ? QStringLiteral(" clip") : QStringLiteral(" clips"));
}

QString importButtonText(const QDate &day, const QLocale &locale)
{
    return QStringLiteral("Import ") + ui::abbreviatedDate(day, locale);
}

QString importDoneMessage(qint64 importedClips, const QDate &day, const QLocale &locale)
{
    const QString date = ui::abbreviatedDate(day, locale);
    // Nothing imported counts as everything being there already, so 0 never reaches the plural
    // below.
    if (importedClips == 0)
        return QStringLiteral("All clips for ") + date +
               QStringLiteral(" are already in your library.");
    return QStringLiteral("Imported ") + QString::number(importedClips) + QStringLiteral(" clip") +
           (importedClips == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" for ") + date +
           QLatin1Char('.');
}

QString dayCameras(const QStringList &models, const QLocale &locale)
{
    if (models.isEmpty())
        return {};
    QStringList names;
    for (const QString &model : models) {
        // Replaced before the duplicate check, so several cameras without a model share one
        // "GoPro".
        const QString name = model.isEmpty() ? QStringLiteral("GoPro") : model;
        if (!names.contains(name))
            names.append(name);
    }
    const QString joined = names.join(QStringLiteral(", "));
    // Counts cameras, not distinct names: two empty models leave one name but still give "GoPro ·
    // 2 cameras".
    if (models.size() == 1)
        return joined;
    return joined + QStringLiteral(" · %1 cameras").arg(locale.toString(models.size()));
}

} // namespace tarnwick::importing
