/*
 * Numbers the entries in sequence, and allocates a shelf or page when an entry first needs it.
 */
#include "render/particles/light_point_store.h"

namespace {

template <typename T>
bool ensureMade(std::unique_ptr<T>& owner) {
    if (!owner) owner.reset(new T);
    return owner != nullptr;
}

} // namespace

int32_t LightPointStore::add() {
    const RuxUtils::CriticalSectionLock guard(lock);
    std::unique_ptr<Shelf>& shelf = shelves[used / shelfSize];
    // Stopping at INT32_MAX keeps `used++` from overflowing; a failed call leaves `used`
    // unchanged.
    if (used == INT32_MAX || !ensureMade(shelf) || !ensureMade(shelf->pages[used % shelfSize / pageSize]))
        return LightPointRef::none;
    return used++;
}

void LightPointStore::clear() {
    for (std::unique_ptr<Shelf>& shelf : shelves) shelf.reset();
    used = 0;
}
