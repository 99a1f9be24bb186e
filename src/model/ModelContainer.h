#pragma once

#include "model/StoreFile.h"

#include <QString>
#include <memory>

namespace tarnwick {

class ModelContext;
class SqliteStore;

struct StoreOpenError {
    QString file;
    QString reason;
    QString message() const;
};

// The opened store file and its main context; lives as long as the application.
class ModelContainer {
public:
    // Sessions: every session, with its clips, segments and markers read when first needed.
    // Everything: every object at once, all from one moment of the file.
    enum class Loading { Sessions, Everything };

    // Opens or creates the store file and the folders above it, and loads what `loading` says;
    // read-only, it opens the file as it is and creates nothing.
    static std::unique_ptr<ModelContainer> open(const QString &storePath, StoreOpenError *error,
                                                Loading loading = Loading::Sessions,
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
