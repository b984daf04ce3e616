#pragma once

#include "cache/frame/frame_data.h"

/// Reads a mapping text such as "2,Fuel_zor;", which makes channel 2 show the stored fuel. Channels that it
/// does not list, or lists with an unknown name, show nothing. False, with `out` as it was, for a null or
/// empty text or when memory runs out.
bool parseChannelRemap(const char* mappingText, ChannelRemap& out);
