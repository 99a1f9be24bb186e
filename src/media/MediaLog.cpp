/*
 * Defines the media log category, which shows information and worse by default, and writes lines
 * whose level is known only at run time.
 */
#include "media/MediaLog.h"

namespace tarnwick::media {
Q_LOGGING_CATEGORY(lcMedia, "tarnwick.media", QtInfoMsg)

void logMediaLine(QtMsgType type, const QString &file, const QString &text)
{
    const QString line = file.isEmpty() ? text : file + QStringLiteral(": ") + text;
    switch (type) {
    case QtDebugMsg:
        qCDebug(lcMedia).noquote() << line;
        break;
    case QtInfoMsg:
        qCInfo(lcMedia).noquote() << line;
        break;
    case QtWarningMsg:
        qCWarning(lcMedia).noquote() << line;
        break;
    // Fatal is written as critical because a fatal Qt message would end the process.
    case QtCriticalMsg:
    case QtFatalMsg:
        qCCritical(lcMedia).noquote() << line;
        break;
    }
}
} // namespace tarnwick::media
