#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

/// What is wrong with a mapping text such as "2,density;1,temperature;", in a line for the user: an entry
/// that is not a channel and a grid's name, a channel that does not exist, or a channel given twice. The
/// import libraries take any text, and map nothing, or a grid to no channel, for such an entry; of a channel
/// given twice they keep one entry.
std::optional<std::string> findMappingFault(std::string_view text);

/// For a text that `findMappingFault` takes: a line for the user when an entry names a grid that no .tuv
/// file holds. Such a file gives its grids names of its own, such as "Smoke_zor", and a mapping leaves any
/// channel that it does not name empty.
std::optional<std::string> findTuvMappingFault(std::string_view text);

} // namespace standin
