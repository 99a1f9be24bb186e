#pragma once

#include "media/CameraBoxes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tarnwick::importing {

// One recognised video file of a folder tree.
struct ChapterFile {
    QUrl url;
    qint64 chapterIndex = 0;
    qint64 clipNumber = 0;
    QDateTime recordingStart;
    QDateTime recordingEnd;
    QString videoCodecType;
    double audioSampleRate = 0;
    qint64 audioChannelCount = 0;
    // Bytes on disk when the file was grouped; 0 when its attributes could not be read.
    qint64 fileSize = 0;
    // The file's modification time when it was grouped; invalid when unknown.
    QDateTime fileModified;
    // The camera's low-resolution copy beside the chapter, and its thumbnail; empty when the
    // folder holds none.
    QUrl proxyUrl;
    qint64 proxyFileSize = 0;
    QUrl thumbnailUrl;
    // The camera that recorded it and its HiLight presses (milliseconds from the chapter's
    // start, ascending, within its length), from the header's udta boxes; the boxes or
    // presses skipped, each with its reason.
    media::CameraIdentity camera;
    QList<qint64> hiLightMilliseconds;
    QStringList cameraBoxProblems;

    QString path() const { return url.toLocalFile(); }
};

// One logical clip: its chapters sorted by chapterIndex.
struct GoProClipGroup {
    qint64 clipNumber = 0;
    QList<ChapterFile> chapters;
};

} // namespace tarnwick::importing
