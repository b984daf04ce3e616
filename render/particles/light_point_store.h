#pragma once

#include "foundation/ruxutils/sync.h"
#include "render/particles/records.h"

#include <array>
#include <memory>

/// The entries of the point mode's light cache. Neither they nor the tables that lead to them ever
/// move, so render threads look them up without a lock while others add.
class LightPointStore {
public:
    static constexpr int32_t pageSize = 1024;

    /// Takes the next entry, for the caller to fill. `LightPointRef::none` when memory runs out.
    int32_t add();

    /// Null for a negative index. Any other must have come from `add`.
    LightPoint* lookup(int32_t index) const {
        if (index < 0) return nullptr;
        return &shelves[index / shelfSize]->pages[index % shelfSize / pageSize]->entries[index % pageSize];
    }

    /// Frees every entry. No thread may be rendering.
    void clear();

private:
    static constexpr int32_t pagesPerShelf = 1024;
    static constexpr int32_t shelfSize = pagesPerShelf * pageSize;

    struct Page : HeapObject {
        LightPoint entries[pageSize];
    };
    struct Shelf : HeapObject {
        std::unique_ptr<Page> pages[pagesPerShelf];
    };

    RuxUtils::CriticalSection lock{RuxUtils::CriticalSection::spinning};
    int32_t used = 0;
    std::array<std::unique_ptr<Shelf>, INT32_MAX / shelfSize + 1> shelves;
};
