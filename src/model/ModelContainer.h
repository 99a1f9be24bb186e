#pragma once

#include "model/Result.h"
#include "model/StoreFile.h"

#include <QString>
#include <memory>

namespace tarnwick {

class ModelContext;
class SqliteStore;

// Why the library's store could not be opened, naming the file ("The library “…” could not be
// opened. reason").
Failure storeOpenFailure(const QString &file, const QString &reason);

// The opened store file and its main context; lives as long as the application.
class ModelContainer {
public:
    // Sessions: every session, with its clips, segments and markers read when first needed.
    // Everything: every object at once, all from one moment of the file.
    enum class Loading { Sessions, Everything };

    // Opens or creates the store file and the folders above it, and loads what `loading` says;
    // read-only, it opens the file as it is and creates nothing.
    static Result<std::unique_ptr<ModelContainer>>
    open(const QString &storePath, Loading loading = Loading::Sessions,
         StoreAccess access = StoreAccess::ReadWrite);
    ~ModelContainer();

    ModelContext *mainContext() const { return m_context.get(); }
    QString storePath() const;

private:
    ModelContainer() = default;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<ModelContext> m_context;
};

} // namespace tarnwick
