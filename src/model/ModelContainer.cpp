/*
 * Opens a store and fills a context from it, handing out the container only when both steps
 * succeed. The context works on a raw pointer to the store, so the store is created first and
 * destroyed last.
 */
#include "model/ModelContainer.h"

#include "model/ModelContext.h"
#include "model/SqliteStore.h"

namespace tarnwick {

Failure storeOpenFailure(const QString &file, const QString &reason)
{
    // Both values go in with one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return {QStringLiteral("The library “%1” could not be opened. %2").arg(file, reason)};
}

Result<std::unique_ptr<ModelContainer>> ModelContainer::open(const QString &storePath,
                                                             Loading loading, StoreAccess access)
{
    std::unique_ptr<ModelContainer> container(new ModelContainer);
    Result<std::unique_ptr<SqliteStore>> store = SqliteStore::open(storePath, access);
    if (!store.ok())
        return storeOpenFailure(storePath, store.error());
    container->m_store = std::move(store).value();
    container->m_context = std::make_unique<ModelContext>(container->m_store.get());
    // When loading fails, returning destroys the container, and its destructor takes down the
    // context and then the store.
    if (const Result<> loaded =
            container->m_store->loadInto(*container->m_context, loading == Loading::Everything);
        !loaded.ok())
        return storeOpenFailure(storePath, loaded.error());
    return container;
}

ModelContainer::~ModelContainer()
{
    // The context saves what is pending, so it goes before the file it writes to.
    m_context.reset();
    m_store.reset();
}

QString ModelContainer::storePath() const
{
    // Needs the store, which a container returned by open() has.
    return m_store->path();
}

} // namespace tarnwick
