#pragma once

#include <string>

namespace standin {

class Stage;

/// Why the render of `stage` ran out of memory, in one line that the user can act on: the box of the largest
/// grid in cells, the most that one request asked for and did not get, and what the light cache takes.
std::string describeShortage(Stage& stage);

/// Why a picture of `width` x `height` pixels could not be made: how much its pixels take while it is
/// rendered.
std::string describePictureShortage(int width, int height);

/// Whether an allocation of the library has failed since the picture began. The library may have gone on
/// without what it asked for, so ask this only of a render that failed.
bool hasRunShort();

} // namespace standin
