#pragma once

#include <QString>

namespace tarnwick::media {

// The audio output the user chose, kept in the user's settings; "auto" when none was.
QString rememberedAudioDevice();
void rememberAudioDevice(const QString &device);

} // namespace tarnwick::media
