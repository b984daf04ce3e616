#pragma once

#include "standin/preview/options.h"
#include "standin/simulator/stage.h"

namespace standin {

/// Puts the user's cache on the stage, with a look that suits its channels, lights, and a camera that frames
/// its grid. Throws `std::runtime_error`, with a line for the user, when the cache cannot be read. Returns
/// what the user might like to know when nothing shows: the ranges of the channels that the look reads, such
/// as `the smoke ("density") ranges from 0 to 1`, and the settings that would show what the cache holds.
std::string buildCacheScene(Stage& stage, const Options& options);

} // namespace standin
