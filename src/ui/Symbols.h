#pragma once

#include <QString>

namespace tarnwick::ui {

// The icon theme name that stands for one of the design's symbol names ("folder", "video",
// "sdcard.fill", …); the symbol itself when the table has no entry.
QString themeIconName(const QString &symbol);

} // namespace tarnwick::ui
