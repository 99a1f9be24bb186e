#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tarnwick::media {
Q_DECLARE_LOGGING_CATEGORY(lcMedia)

// Writes one line to the media category at `type`, naming the file it concerns when known.
// For the libraries' own messages, which arrive with a level rather than at a call site.
void logMediaLine(QtMsgType type, const QString &file, const QString &text);
} // namespace tarnwick::media
