#pragma once

#include "platform/host/texmap.h"

/// Loads the files of `map` and of all maps below it, and updates them for `time`. Accepts null.
void prepareTexmap(Texmap* map, Ticks time);
