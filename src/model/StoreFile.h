#pragma once

#include "model/SqliteHandles.h"

#include <QString>

namespace tarnwick {

// Whether a store is opened to be changed, or only read: read-only, nothing is created,
// migrated or converted, and the library may lie on media that cannot be written.
enum class StoreAccess { ReadWrite, ReadOnly };

// Why the store at `storePath` may not be opened: the file, or a journal SQLite keeps beside it
// under a fixed name, is a symbolic link, which would take reads and writes out of the library
// folder. Empty when none is.
QString storeLinkProblem(const QString &storePath);

// The store opened for reading only, creating no file beside it; fails when it is a link,
// missing, empty or not a database SQLite can open.
Result<sqlite::Database> openStoreForReading(const QString &storePath);

} // namespace tarnwick
