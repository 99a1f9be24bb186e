/*
 * Holds the chosen audio device and the hardware decoding switch, and announces their changes.
 * With AudioMemory::Remembered they are also loaded from QSettings at construction and saved on
 * change. The setters compare first, so an unchanged value is neither saved nor announced.
 */
#include "media/PlaybackSettings.h"

#include "media/MpvNames.h"

#include <QSettings>

namespace tarnwick::media {

namespace {
const QString kAudioDeviceKey = QStringLiteral("audioOutputDevice");
const QString kHardwareDecodingKey = QStringLiteral("hardwareDecoding");

QString autoDevice()
{
    return QString::fromLatin1(mpv::value::kAutoDevice);
}
} // namespace

PlaybackSettings::PlaybackSettings(AudioMemory memory, QObject *parent)
    : QObject(parent), m_memory(memory), m_audioDevice(autoDevice())
{
    if (m_memory == AudioMemory::Remembered) {
        // An empty or absent entry leaves the automatic device from the initializer list.
        const QString remembered = QSettings().value(kAudioDeviceKey).toString();
        if (!remembered.isEmpty())
            m_audioDevice = remembered;
        m_hardwareDecoding = QSettings().value(kHardwareDecodingKey, true).toBool();
    }
}

void PlaybackSettings::setAudioDevice(const QString &device)
{
    // Replaced before the comparison, so an empty name while "auto" is current changes nothing.
    const QString chosen = device.isEmpty() ? autoDevice() : device;
    if (chosen == m_audioDevice)
        return;
    m_audioDevice = chosen;
    if (m_memory == AudioMemory::Remembered)
        QSettings().setValue(kAudioDeviceKey, chosen);
    Q_EMIT audioDeviceChanged();
}

void PlaybackSettings::setHardwareDecodingEnabled(bool enabled)
{
    if (enabled == m_hardwareDecoding)
        return;
    m_hardwareDecoding = enabled;
    if (m_memory == AudioMemory::Remembered)
        QSettings().setValue(kHardwareDecodingKey, enabled);
    Q_EMIT hardwareDecodingEnabledChanged();
}

void PlaybackSettings::makeQuiet(PlaybackSettings &settings)
{
    // mpv's null audio output discards the sound and needs no device.
    settings.setAudioDriver(QStringLiteral("null"));
    settings.setHardwareDecodingEnabled(false);
}

} // namespace tarnwick::media
