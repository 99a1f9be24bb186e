#pragma once

namespace tarnwick::media {

// mpv refuses to start under a locale that writes decimal commas; Qt resets the locale when
// its application object is made.
void ensureNumericLocale();

} // namespace tarnwick::media
