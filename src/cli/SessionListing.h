#pragma once

#include "cli/StandardOutput.h"
#include "model/Result.h"

#include <QString>
#include <QStringList>

namespace tarnwick::cli {

struct ListingResult {
    // Each session, or session's clips, that could not be read, in the order of the sessions'
    // ids: left out of the listing, or listed without clips.
    QStringList damage;
    // A failure: the store could not be opened or read, and the listing on out is incomplete.
    Result<> read;
};

// The library's sessions newest first as JSON, written session by session as they are read,
// all in one read transaction: one moment of the file, however imports run meanwhile. Clips
// follow their order, segments their chapter index and markers their time, as the
// application shows them.
ListingResult writeSessionListing(const QString &library, StandardOutput &out);

} // namespace tarnwick::cli
