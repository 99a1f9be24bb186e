/*
 * Turns the result of grouping camera files into JSON, for output that names paths, times and
 * camera details. groupsJson builds one object per clip with its chapters inside, using
 * cameraJson, timestampJson and secondsJson for the parts. Most chapter fields are always written,
 * while proxy, camera and box problems appear only when there is something to tell.
 */
#include "cli/LibraryJson.h"

#include "import/GoProGrouping.h"
#include "import/NativeNames.h"

namespace tarnwick::cli {

namespace {

// Milliseconds as seconds, exact to the millisecond.
QJsonArray secondsJson(const QList<qint64> &milliseconds)
{
    QJsonArray list;
    // Divided as a double, so the fraction survives: 1500 becomes 1.5.
    for (qint64 ms : milliseconds)
        list.append(double(ms) / 1000.0);
    return list;
}

} // namespace

QJsonObject cameraJson(const media::CameraIdentity &camera)
{
    // Empty fields are left out, so a camera with nothing known gives an empty object.
    QJsonObject json;
    if (!camera.model.isEmpty())
        json.insert(QStringLiteral("model"), camera.model);
    if (!camera.firmware.isEmpty())
        json.insert(QStringLiteral("firmware"), camera.firmware);
    if (!camera.serial.isEmpty())
        json.insert(QStringLiteral("serial"), camera.serial);
    return json;
}

QString timestampJson(const QDateTime &time)
{
    // Converted to UTC first, so the text ends in "Z" whatever zone the time carried; an invalid
    // time gives an empty string.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonArray groupsJson(const QList<importing::GoProClipGroup> &groups)
{
    QJsonArray list;
    for (const importing::GoProClipGroup &group : groups) {
        QJsonArray chapters;
        for (const importing::ChapterFile &c : group.chapters) {
            QJsonObject chapter{
                {QStringLiteral("path"), importing::displayPath(c.url)},
                {QStringLiteral("chapterIndex"), c.chapterIndex},
                {QStringLiteral("clipNumber"), c.clipNumber},
                {QStringLiteral("recordingStart"), timestampJson(c.recordingStart)},
                {QStringLiteral("recordingEnd"), timestampJson(c.recordingEnd)},
                {QStringLiteral("videoCodecType"), c.videoCodecType},
                {QStringLiteral("audioSampleRate"), c.audioSampleRate},
                {QStringLiteral("audioChannelCount"), c.audioChannelCount},
            };
            if (!c.proxyUrl.isEmpty()) {
                chapter.insert(QStringLiteral("proxyPath"), importing::displayPath(c.proxyUrl));
                chapter.insert(QStringLiteral("proxyBytes"), c.proxyFileSize);
            }
            // Written even when empty, unlike the optional fields around it.
            chapter.insert(QStringLiteral("hiLights"), secondsJson(c.hiLightMilliseconds));
            if (!c.camera.isEmpty())
                chapter.insert(QStringLiteral("camera"), cameraJson(c.camera));
            if (!c.cameraBoxProblems.isEmpty())
                chapter.insert(QStringLiteral("cameraBoxProblems"),
                               QJsonArray::fromStringList(c.cameraBoxProblems));
            chapters.append(chapter);
        }
        // The clip's own list comes from clipHiLightMilliseconds for the whole group, beside the
        // list each chapter has.
        list.append(QJsonObject{
            {QStringLiteral("clipNumber"), group.clipNumber},
            {QStringLiteral("chapters"), chapters},
            {QStringLiteral("hiLights"), secondsJson(importing::clipHiLightMilliseconds(group))}});
    }
    return list;
}

} // namespace tarnwick::cli
