#pragma once

#include "cache/codec/byte_reader.h"
#include "cache/codec/codec_result.h"

/// Inflates a particle channel that is stored as bit planes, and puts its words together again in
/// parallel. Plane 32 * j + k holds bit k of component j of every particle, in whole 32-bit words.
ZORUtils::CodecResult inflateBitPlanes(ZORUtils::ByteSpan stream, size_t particles, int components,
                                       void* words);
