/*
 * Reads and writes one QSettings key for the chosen audio output, taking a missing or empty stored
 * value as the automatic device.
 */
#include "media/AudioDeviceSetting.h"

#include "media/MpvNames.h"

#include <QSettings>

namespace tarnwick::media {

namespace {
const QString kKey = QStringLiteral("audioOutputDevice");
}

QString rememberedAudioDevice()
{
    const QString device = QSettings().value(kKey).toString();
    return device.isEmpty() ? QString::fromLatin1(mpv::value::kAutoDevice) : device;
}

void rememberAudioDevice(const QString &device)
{
    QSettings().setValue(kKey, device);
}

} // namespace tarnwick::media
