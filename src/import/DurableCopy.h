#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace tarnwick::importing {

// One file copied into a folder under its final name, on the calling thread (a worker).
struct DurableCopyRequest {
    QString source;
    QString folder;
    QString name;
    // The source's size when it was scanned; the copy fails when the file is not that size
    // now. Negative: not checked.
    qint64 expectedSize = -1;
    // The source path's exact bytes where they need not be UTF-8; empty: source's.
    QByteArray sourceBytes = {};
};

struct DurableCopyResult {
    enum class Status {
        Copied,         // written through a temporary file and moved into place
        AlreadyPresent, // a file of that name with the same bytes was there already
        Failed,
        Cancelled,
    };
    Status status = Status::Failed;
    QString error; // the system's message, for Failed
    qint64 bytes = 0;
};

// Bytes of the source handled so far; called often, from the copying thread.
using CopyProgress = std::function<void(qint64 bytesDone, qint64 bytesTotal)>;

// Copies through a hidden ".<UUID>.tmp" file in the folder: data and times are synced
// before the temporary file takes the final name, and the folder after. The final name is
// never replaced: an existing file of that name is compared byte for byte and either kept
// (the same bytes) or the copy fails with EEXIST. On any failure or cancellation the
// temporary file is removed and nothing else is left behind.
DurableCopyResult copyFileDurably(const DurableCopyRequest &request,
                                  const CopyProgress &progress = {},
                                  const std::atomic<bool> *cancelled = nullptr);

// Hidden temporary names of a copy in progress: "." + a canonical UUID + ".tmp".
QString makeTemporaryFileName();
bool isTemporaryFileName(const QString &name);

// Removes the temporary files in the folder that no running copy holds (each copy keeps an
// exclusive lock on its own); returns how many were removed. A folder that is a symbolic link
// is left alone.
int removeStaleTemporaryFiles(const QString &folder);
// The same in every folder directly inside the library root; returns how many were removed.
int removeStaleTemporaryFilesInLibrary(const QString &libraryRoot);

// Creates the folder and those above it, syncing each new entry into its parent; fails with
// the system's message.
Result<> makeFolderDurably(const QString &folder);

// Removes a file and syncs its folder; failures are ignored.
void removeFileQuietly(const QString &path);

} // namespace tarnwick::importing
