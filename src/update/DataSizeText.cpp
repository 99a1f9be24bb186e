/*
 * Formats bytes in powers of 1000 with the default locale's number style.
 */
#include "update/DataSizeText.h"

#include <QLocale>

namespace tarnwick::update {

QString dataSizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace tarnwick::update
