#pragma once

#include "model/Entity.h"
#include "model/StoreTable.h"

#include <span>

namespace tarnwick {

// The store's entity tables, in the order of Entity::Kind: an owner's table before those of
// the rows it owns. A new stored field is one column entry here, with the minor version that
// adds it.
class EntityTables {
public:
    static std::span<const StoreTable> all();
    static const StoreTable &of(Entity::Kind kind);
};

} // namespace tarnwick
