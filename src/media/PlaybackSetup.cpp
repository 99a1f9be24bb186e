/*
 * Keeps numbers written with a decimal point, and holds two choices in globals that last until the
 * next setter call.
 */
#include "media/PlaybackSetup.h"

#include <clocale>
#include <cstring>

namespace tarnwick::media {

namespace {
QString g_audioDriver;
bool g_hardwareDecoding = true;
} // namespace

void ensureNumericLocale()
{
    // A null locale only queries; nothing is changed when "C" is already set.
    const char *current = std::setlocale(LC_NUMERIC, nullptr);
    if (!current || std::strcmp(current, "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
}

void setAudioDriver(const QString &driver)
{
    g_audioDriver = driver;
}

QString audioDriver()
{
    // Returned by value, so later changes don't reach the caller's copy.
    return g_audioDriver;
}

void setHardwareDecodingEnabled(bool enabled)
{
    g_hardwareDecoding = enabled;
}

bool hardwareDecodingEnabled()
{
    return g_hardwareDecoding;
}

} // namespace tarnwick::media
