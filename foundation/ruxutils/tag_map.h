#pragma once

#include "foundation/ruxutils/hopscotch_table.h"
#include "foundation/ruxutils/string_ref.h"

#include <cstddef>

namespace RuxUtils {

/// The names of memory tags, laid out as the renderer expects. It holds no lock. Every operation
/// leaves the renderer's default-allocation switch as it found it.
class TagMap {
public:
    TagMap();
    ~TagMap();

    /// False when there was no memory for the first slots.
    bool isValid() const { return capacity() != 0; }
    int32_t count() const { return table.count(); }
    uint32_t capacity() const { return table.capacity(); }

    /// A null handle when the tag is absent.
    RuxoStringRef find(uint64_t tag) const;

    /// Gives the tag a share of `name`. False when a new tag finds no memory.
    bool assign(uint64_t tag, const RuxoStringRef& name);

    /// These two leave out the names that `other` finds no memory for.
    void copyInto(TagMap& other) const;
    void moveInto(TagMap& other);

    /// Makes the map as good as new.
    void reset();

    /// Calls `visit(uint64_t tag, const RuxoStringRef& name)` for every entry.
    template <class Visitor>
    void forEach(Visitor visit) const {
        table.forEach([&](const Entry& entry) { visit(entry.tag(), entry.name()); });
    }

private:
    /// Entries are not aligned, so the name's handle is kept as bytes; all zero is the null handle.
    struct Entry {
        char tagBytes[sizeof(uint64_t)];
        std::byte nameBytes[sizeof(RuxoStringRef)];

        static Entry unnamed(uint64_t tag);
        std::string_view key() const { return {tagBytes, sizeof tagBytes}; }
        uint64_t tag() const;
        RuxoStringRef name() const;
        void setName(RuxoStringRef newName);
        void swapName(RuxoStringRef& other);
    };

    class DefaultAllocationGuard;

    explicit TagMap(const DefaultAllocationGuard&) {}

    void releaseNames();

    HopscotchTable<Entry> table;
};
static_assert(sizeof(TagMap) == 32);

} // namespace RuxUtils
