#include "cli/LibraryJson.h"

#include "import/GoProGrouping.h"
#include "import/NativeNames.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <algorithm>

namespace tarnwick::cli {

namespace {

QJsonObject timeJson(qint64 value, qint32 timescale)
{
    return QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("timescale"), timescale}};
}

QJsonObject segmentJson(const Segment &s)
{
    QJsonObject json{
        {QStringLiteral("filePath"), s.filePath()},
        {QStringLiteral("isCopied"), s.isCopied()},
        {QStringLiteral("chapterIndex"), s.chapterIndex()},
        {QStringLiteral("recordingStart"), timestampJson(s.recordingStart())},
        {QStringLiteral("recordingEnd"), timestampJson(s.recordingEnd())},
        {QStringLiteral("videoCodecType"), s.videoCodecType()},
        {QStringLiteral("audioSampleRate"), s.audioSampleRate()},
        {QStringLiteral("audioChannelCount"), s.audioChannelCount()},
    };
    if (!s.proxyPath().isEmpty())
        json.insert(QStringLiteral("proxyPath"), s.proxyPath());
    return json;
}

QJsonObject clipJson(const Clip &clip)
{
    QList<Segment *> segments = clip.segments();
    std::stable_sort(segments.begin(), segments.end(),
                     [](Segment *a, Segment *b) { return a->chapterIndex() < b->chapterIndex(); });
    QList<Marker *> markers = clip.markers();
    std::stable_sort(markers.begin(), markers.end(),
                     [](Marker *a, Marker *b) { return a->timecode() < b->timecode(); });
    QJsonArray segmentList, markerList;
    for (Segment *s : std::as_const(segments))
        segmentList.append(segmentJson(*s));
    for (Marker *m : std::as_const(markers))
        markerList.append(QJsonObject{
            {QStringLiteral("timecode"), timeJson(m->timecodeSeconds(), m->timecodeTimescale())},
            {QStringLiteral("noteText"), m->noteText()},
        });
    return QJsonObject{
        {QStringLiteral("id"), clip.persistentId()},
        {QStringLiteral("order"), clip.order()},
        {QStringLiteral("title"), clip.title()},
        {QStringLiteral("studentName"), clip.studentName()},
        {QStringLiteral("trimIn"), timeJson(clip.trimInSeconds(), clip.trimInTimescale())},
        {QStringLiteral("trimOut"), timeJson(clip.trimOutSeconds(), clip.trimOutTimescale())},
        {QStringLiteral("watchState"), clip.watchState()},
        {QStringLiteral("segments"), segmentList},
        {QStringLiteral("markers"), markerList},
    };
}

} // namespace

namespace {

// Milliseconds as seconds, exact to the millisecond.
QJsonArray secondsJson(const QList<qint64> &milliseconds)
{
    QJsonArray list;
    for (qint64 ms : milliseconds)
        list.append(double(ms) / 1000.0);
    return list;
}

QJsonObject cameraJson(const media::CameraIdentity &camera)
{
    QJsonObject json;
    if (!camera.model.isEmpty())
        json.insert(QStringLiteral("model"), camera.model);
    if (!camera.firmware.isEmpty())
        json.insert(QStringLiteral("firmware"), camera.firmware);
    if (!camera.serial.isEmpty())
        json.insert(QStringLiteral("serial"), camera.serial);
    return json;
}

} // namespace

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
            chapter.insert(QStringLiteral("hiLights"), secondsJson(c.hiLightMilliseconds));
            if (!c.camera.isEmpty())
                chapter.insert(QStringLiteral("camera"), cameraJson(c.camera));
            if (!c.cameraBoxProblems.isEmpty())
                chapter.insert(QStringLiteral("cameraBoxProblems"),
                               QJsonArray::fromStringList(c.cameraBoxProblems));
            chapters.append(chapter);
        }
        list.append(
            QJsonObject{{QStringLiteral("clipNumber"), group.clipNumber},
                        {QStringLiteral("chapters"), chapters},
                        {QStringLiteral("hiLights"), secondsJson(clipHiLightMilliseconds(group))}});
    }
    return list;
}

QJsonObject sessionJson(const Project &project)
{
    QList<Clip *> clips = project.clips();
    std::stable_sort(clips.begin(), clips.end(),
                     [](Clip *a, Clip *b) { return a->order() < b->order(); });
    QJsonArray clipList;
    for (Clip *c : std::as_const(clips))
        clipList.append(clipJson(*c));
    return QJsonObject{
        {QStringLiteral("id"), project.persistentId()},
        {QStringLiteral("date"), timestampJson(project.date())},
        {QStringLiteral("libraryPath"), project.libraryPath()},
        {QStringLiteral("status"), project.statusText()},
        {QStringLiteral("isArchived"), project.isArchived()},
        {QStringLiteral("clips"), clipList},
    };
}

QJsonArray sessionsJson(const ModelContext &context)
{
    QList<Project *> projects = context.projects();
    std::stable_sort(projects.begin(), projects.end(), [](Project *a, Project *b) {
        if (a->date() != b->date())
            return a->date() > b->date();
        return a->persistentId() < b->persistentId();
    });
    QJsonArray list;
    for (Project *p : std::as_const(projects)) {
        if (!p->isDamaged())
            list.append(sessionJson(*p));
    }
    return list;
}

} // namespace tarnwick::cli
