#include "foundation/ruxutils/tag_map.h"

#include "foundation/ruxutils/memory_tracker.h"

#include <bit>
#include <cstring>

namespace RuxUtils {

/// Restores the renderer's default-allocation switch, which a name's free callback may have changed.
class TagMap::DefaultAllocationGuard {
public:
    DefaultAllocationGuard() = default;
    DefaultAllocationGuard(const DefaultAllocationGuard&) = delete;
    ~DefaultAllocationGuard() { ruxallocSetDefaultAllocations(saved); }

private:
    const bool saved = ruxallocGetDefaultAllocationsEnable();
};

TagMap::Entry TagMap::Entry::unnamed(uint64_t tag) {
    Entry entry{};
    std::memcpy(entry.tagBytes, &tag, sizeof tag);
    return entry;
}

uint64_t TagMap::Entry::tag() const {
    return std::bit_cast<uint64_t>(tagBytes);
}

RuxoStringRef TagMap::Entry::name() const {
    Entry alias = *this;
    RuxoStringRef borrowed;
    alias.swapName(borrowed);
    RuxoStringRef share = borrowed;
    alias.swapName(borrowed);
    return share;
}

void TagMap::Entry::setName(RuxoStringRef newName) {
    swapName(newName);
}

void TagMap::Entry::swapName(RuxoStringRef& other) {
    std::ranges::swap_ranges(nameBytes, std::as_writable_bytes(std::span(&other, 1)));
}

// The guard is a temporary so that it spans the construction of the table.
TagMap::TagMap() : TagMap(DefaultAllocationGuard()) {}

TagMap::~TagMap() {
    releaseNames();
}

RuxoStringRef TagMap::find(uint64_t tag) const {
    const Entry* entry = table.find(Entry::unnamed(tag).key());
    return entry ? entry->name() : RuxoStringRef();
}

bool TagMap::assign(uint64_t tag, const RuxoStringRef& name) {
    const DefaultAllocationGuard guard;
    const Entry wanted = Entry::unnamed(tag);
    Entry* entry = table.find(wanted.key());
    if (!entry) entry = table.insert(wanted);
    if (entry) entry->setName(name);
    return entry != nullptr;
}

void TagMap::copyInto(TagMap& other) const {
    forEach([&](uint64_t tag, const RuxoStringRef& name) { other.assign(tag, name); });
}

void TagMap::moveInto(TagMap& other) {
    copyInto(other);
    reset();
}

void TagMap::reset() {
    const DefaultAllocationGuard guard;
    releaseNames();
    table.reset();
}

void TagMap::releaseNames() {
    const DefaultAllocationGuard guard;
    table.forEach([](Entry& entry) { entry.setName({}); });
}

} // namespace RuxUtils
