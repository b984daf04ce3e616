#pragma once

#include <string>

namespace standin {

class Stage;

/// Why the render of `stage` ran out of memory, in one line that the user can act on: the box of the largest
/// grid in cells, the most that one request asked for and did not get, and what the light cache takes.
std::string describeShortage(Stage& stage);

/// Whether an allocation of the library has failed. The library then goes on without what it asked for, and
/// what it shows may be missing for that reason alone.
bool hasRunShort();

} // namespace standin
