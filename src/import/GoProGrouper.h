#pragma once

#include "import/ChapterFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

namespace tarnwick::importing {

// Turns a folder tree of MP4 files into logical clips: GoPro chapters by their names, other
// files by the gaps between their recordings. Keeps no state; every call reads the tree anew.
class GoProGrouper {
public:
    // Never fails: unreadable folders and files only make the list shorter. Sorted by clip
    // number, each group's chapters by chapter index. The file system and media reads run on
    // the inspection threads; the awaiting thread (which needs an event loop) only collects.
    static QCoro::Task<QList<GoProClipGroup>> groupClips(QUrl root);
    // The same, giving up once *cancelled turns true: files not yet read are left unread and
    // the answer is empty.
    static QCoro::Task<QList<GoProClipGroup>>
    groupClips(QUrl root, std::shared_ptr<const std::atomic<bool>> cancelled);

    // Why files were refused for what their headers state (a duration beyond a day, a codec
    // code of control characters), by native path. Files that cannot be read at all are not
    // in it.
    using SkipReasons = QHash<QByteArray, QString>;
    // The same, filling *reasons (when given) as the files are read.
    static QCoro::Task<QList<GoProClipGroup>>
    groupClips(QUrl root, std::shared_ptr<const std::atomic<bool>> cancelled,
               std::shared_ptr<SkipReasons> reasons);

    // Regular files named *.mp4 (any case) below root, hidden items and symbolic links
    // skipped. Walk order: a folder's files, then its subfolders, each by name. Names need not
    // be UTF-8: each URL keeps its path's bytes (see NativeNames.h). Blocks on the file system.
    static QList<QUrl> enumerateMP4Files(const QUrl &root);

    // Fills each chapter's proxy and thumbnail from its folder (see pairCompanions), one
    // listing per folder. Blocks on the file system.
    static void attachCompanions(QList<ChapterFile> &chapters);

    // The file as a chapter, or none when its duration cannot be read, is not positive or is
    // beyond a day, or its video codec code holds control characters.
    static QCoro::Task<std::optional<ChapterFile>> loadMetadata(QUrl file, qint64 chapterIndex,
                                                                qint64 clipNumber);

    // Numbers files outside the name scheme from startingClip on: a new clip wherever more
    // than 2 s pass between one file's end and the next one's start.
    static QList<ChapterFile> assignClipNumbers(QList<ChapterFile> files, qint64 startingClip);

    // The four characters of a code (most significant byte first), trimmed; its decimal value
    // when they are not ASCII text.
    static QString fourCCToString(quint32 code);
};

} // namespace tarnwick::importing
