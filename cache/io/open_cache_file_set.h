#pragma once

#include "foundation/ruxutils/hopscotch_table.h"

#include <array>
#include <bit>

/// A set of file names, compared byte for byte. It holds the callers' pointers and no copies, so a name's
/// text must last until it is erased. It has no lock of its own.
class OpenCacheFileSet {
public:
    bool find(const char* name) const { return names.find(name) != nullptr; }

    /// Adds a name that is not there yet. False when memory runs out.
    [[nodiscard]] bool insert(const char* name) { return names.insert(std::bit_cast<Name>(name)) != nullptr; }

    /// Whether the name was there.
    bool erase(const char* name) { return names.erase(name); }

private:
    /// A pointer without alignment, for the table's slots are packed.
    struct Name {
        std::array<char, sizeof(const char*)> pointer;

        std::string_view key() const { return std::bit_cast<const char*>(pointer); }
    };

    RuxUtils::HopscotchTable<Name> names;
};
