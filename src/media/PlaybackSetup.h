#pragma once

#include <QString>

namespace tarnwick::media {

// mpv refuses to start under a locale that writes decimal commas; Qt resets the locale when
// its application object is made.
void ensureNumericLocale();

// Process-wide choices every player made afterwards takes.
// The audio driver: empty for the system's sound server, "null" to play silently (tests).
void setAudioDriver(const QString &driver);
QString audioDriver();
// Hardware decoding where the machine offers it (on by default).
void setHardwareDecodingEnabled(bool enabled);
bool hardwareDecodingEnabled();

} // namespace tarnwick::media
