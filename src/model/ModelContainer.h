#pragma once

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
    // Opens or creates the store file and the folders above it, and loads every object.
    static std::unique_ptr<ModelContainer> open(const QString &storePath, StoreOpenError *error);
    ~ModelContainer();

    ModelContext *mainContext() const { return m_context.get(); }
    QString storePath() const;

private:
    ModelContainer() = default;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<ModelContext> m_context;
};

} // namespace tarnwick
