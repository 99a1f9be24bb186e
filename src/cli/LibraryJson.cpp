#include "cli/LibraryJson.h"

#include "import/NativeNames.h"

namespace tarnwick::cli {

QString timestampJson(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonArray groupsJson(const QList<GoProClipGroup> &groups)
{
    QJsonArray list;
    for (const GoProClipGroup &group : groups) {
        QJsonArray chapters;
        for (const ChapterFile &c : group.chapters) {
            QJsonObject chapter{
                {QStringLiteral("path"), displayPath(c.url)},
                {QStringLiteral("chapterIndex"), c.chapterIndex},
                {QStringLiteral("clipNumber"), c.clipNumber},
                {QStringLiteral("recordingStart"), timestampJson(c.recordingStart)},
                {QStringLiteral("recordingEnd"), timestampJson(c.recordingEnd)},
                {QStringLiteral("videoCodecType"), c.videoCodecType},
                {QStringLiteral("audioSampleRate"), c.audioSampleRate},
                {QStringLiteral("audioChannelCount"), c.audioChannelCount},
            };
            if (!c.proxyUrl.isEmpty()) {
                chapter.insert(QStringLiteral("proxyPath"), displayPath(c.proxyUrl));
                chapter.insert(QStringLiteral("proxyBytes"), c.proxyFileSize);
            }
            chapters.append(chapter);
        }
        list.append(QJsonObject{{QStringLiteral("clipNumber"), group.clipNumber},
                                {QStringLiteral("chapters"), chapters}});
    }
    return list;
}

} // namespace tarnwick::cli
