#pragma once

#include "standin/simulator/symbol_encoder.h"

#include <array>

namespace standin {

/// How one zone of a channel is stored.
struct BlockCoding {
    /// The values are the mode byte of the block.
    enum class Mode : uint8_t {
        raw = 0,      ///< The floats, bit for bit.
        constant = 1, ///< The zone's first value, for all of it.
        quantised = 2 ///< Falls back to constant for a flat zone, and to 0 for a non-finite one.
    };

    Mode mode = Mode::raw;
    int bits = 16;  ///< The zone's range is cut into 2^bits steps; 20 or more stores raw floats.
    float step = 1; ///< The quantisation step when `bits` is 0 or less.
    int order = 1;  ///< Passes of differences.
    SymbolForm form = SymbolForm::shortest;
    int shortestRun = 4; ///< Fewer repeats of a value than this are written out.
};

/// How a whole channel is stored. The default is one raw block, which loses nothing.
struct ChannelCoding {
    std::vector<BlockCoding> blocks{BlockCoding{}}; ///< Zone i takes entry i modulo their number.
    int zones = 0; ///< 0 writes a single block without a zone table. Cut to what the data allow.
    uint16_t zonedMarker = 0xFC02; ///< 0xFC02 or 0xFC03.

    static ChannelCoding quantised(int bits = 16, int order = 1, int zones = 0);
};

/// The stream of a run of values, for `SGCompressor<1>`.
Bytes encodeRun(std::span<const float> values, const ChannelCoding& coding);

/// The stream of a box of values (x fastest), for `SGCompressor<3>`. Zones are slabs along z.
Bytes encodeBox(std::span<const float> values, std::array<int32_t, 3> size, const ChannelCoding& coding);

/// A zlib stream of `bytes`.
Bytes deflateBytes(std::span<const uint8_t> bytes);

} // namespace standin
