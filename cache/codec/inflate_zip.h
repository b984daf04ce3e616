#pragma once

#include <cstdint>

/// Inflates a zlib stream into `dst`, which it need not fill. False, with zlib's code in the log, when the
/// stream is damaged, cut off or too long.
bool inflateZip(const void* src, int64_t srcBytes, void* dst, int64_t dstBytes);
