#pragma once

#include "foundation/zorutils/array.h"
#include "foundation/zorutils/string.h"
#include "grid/grid_channels.h"

#include <span>

// A mapping text says which grid of a file becomes which channel: "2,density;10,fuel;".

namespace CacheIO {

/// The import libraries share this layout.
struct GridMapping {
    /// The grid's name in the file.
    ZORUtils::ZorString name;
    /// As the text gives it: it may be any number.
    GridChannels::Enum channel = GridChannels::ChNone;
    float scale = 1.0f;
};
static_assert(sizeof(GridMapping) == 16);

using GridMappings = ZORUtils::ZorArray<GridMapping>;

/// Appends the pairs of `text`, which may be null. Any text is accepted: an id that is no number reads
/// as 0. False, with `out` empty, when memory runs out.
bool parseMappings(const char* text, GridMappings& out);

ZORUtils::ZorString formatMappings(std::span<const GridMapping> mappings);

/// The text that maps each importable channel to its own import name.
ZORUtils::ZorString defaultMappings();

} // namespace CacheIO
