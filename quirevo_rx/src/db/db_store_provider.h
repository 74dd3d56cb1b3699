#pragma once

#include "db/db_store.h"

namespace quirevo {

// Carries the one store of the app from the app shell down to the screens. Two providers are
// equal when they carry the same store, so screens redraw only when the store itself changes.
class DBStoreProvider final {
public:
    explicit DBStoreProvider(DBStore& store)
        : m_store(&store) {}

    DBStore& store() const { return *m_store; }

    bool operator==(const DBStoreProvider& other) const = default;

private:
    DBStore* m_store;
};

} // namespace quirevo
