/*
 * Turns floats into block streams: `encode` cuts them into zones, `writeZone` picks how each is
 * stored, and `writeQuantised` rounds, takes differences, packs runs and hands the symbols to
 * `encodeSymbols`. Runs and boxes take the same path and differ in the number of axes of the
 * shape. The lengths in a shape must multiply to the number of values, because strides and cuts
 * are worked out from them.
 */
#include "standin/simulator/channel_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace standin {
namespace {

using Mode = BlockCoding::Mode;

constexpr uint16_t singleZoneMarker = 0xFC01;
constexpr int fewestRawBits = 20;
constexpr float flatRange = 1e-20f;

/// The values of a zone and its length along each axis: one axis for a run, three for a box.
struct Zone {
    std::span<const float> values;
    std::vector<int32_t> shape;

    int32_t count() const { return static_cast<int32_t>(values.size()); }
};

/// Pass p subtracts from each value its predecessor along each axis, from position p on.
void takeDifferences(std::vector<int32_t>& integers, std::span<const int32_t> shape, int order) {
    for (size_t pass = 1; pass <= static_cast<size_t>(order); ++pass) {
        size_t stride = 1;
        for (const int32_t length : shape) {
            // Runs backwards so that the predecessor still has its value from before this axis. On
            // one axis, 3 5 9 becomes 3 2 4 in pass 1 and 3 2 2 in pass 2.
            for (size_t i = integers.size(); i-- > 0;) {
                if (i / stride % static_cast<size_t>(length) < pass) continue;
                // Subtracts in 64 bits and wraps on the cut to 32, so that adding modulo 2^32
                // undoes it.
                integers[i] = static_cast<int32_t>(int64_t{integers[i]} - integers[i - stride]);
            }
            stride *= static_cast<size_t>(length);
        }
    }
}

/// Subtracts `base` and replaces k repeats of a value by the symbol -k.
std::vector<int32_t> packRuns(std::span<const int32_t> integers, int32_t base, int shortestRun) {
    std::vector<int32_t> symbols;
    for (size_t start = 0, end = 0; start < integers.size(); start = end) {
        while (end < integers.size() && integers[end] == integers[start]) ++end;
        const auto repeats = static_cast<int32_t>(end - start - 1);
        // Five 7s with base 4 are 4 repeats and give the symbols 3, -4. As `base` is the smallest
        // integer, a negative symbol can only be a run. The floor of 1 keeps a lone value from
        // being followed by a run of 0.
        const bool asRun = repeats >= std::max(shortestRun, 1);
        symbols.insert(symbols.end(), asRun ? 1 : end - start, integers[start] - base);
        if (asRun) symbols.push_back(-repeats);
    }
    return symbols;
}

void writeQuantised(ByteWriter& out, const Zone& zone, const BlockCoding& coding) {
    const auto [lowest, highest] = std::ranges::minmax(zone.values);
    // The highest value lands on 2^bits itself: with 2 bits and a range of 0 to 2 the scale is 2,
    // so 1.5 becomes 3 and 2 becomes 4. `writeZone` has already ruled out a flat range, which
    // would make the scale blow up.
    const float scale =
        coding.bits > 0 ? std::ldexp(1.0f, coding.bits) / (highest - lowest) : 1 / coding.step;
    std::vector<int32_t> integers;
    integers.reserve(zone.values.size());
    for (const float value : zone.values) {
        integers.push_back(static_cast<int32_t>(std::round((value - lowest) * scale)));
    }
    takeDifferences(integers, zone.shape, coding.order);
    // Taken after the differences, so it is often negative even though the rounded values are not.
    const int32_t base = std::ranges::min(integers);

    out.put(Mode::quantised).putAll(zone.shape);
    out.put(scale, lowest, base, static_cast<uint8_t>(coding.order));
    out.putAll(encodeSymbols(packRuns(integers, base, coding.shortestRun), coding.form));
}

void writeZone(ByteWriter& out, const Zone& zone, const BlockCoding& coding) {
    out.put(singleZoneMarker);
    const auto isFinite = [](float value) { return std::isfinite(value); };
    // The order of the tests matters: an empty zone has no front value or minimum, and a NaN would
    // spoil the range that the flat test compares. Blocks that ask for raw or constant are written
    // before the finiteness test, so they keep such values.
    if (coding.mode == Mode::raw || zone.values.empty()) {
        out.put(Mode::raw, zone.count()).putAll(zone.values);
    } else if (coding.mode == Mode::constant) {
        out.put(Mode::constant, zone.count(), zone.values.front());
    } else if (!std::ranges::all_of(zone.values, isFinite)) {
        out.put(Mode::constant, zone.count(), 0.0f);
    } else if (const auto [lowest, highest] = std::ranges::minmax(zone.values);
               highest - lowest < flatRange) {
        out.put(Mode::constant, zone.count(), lowest);
    } else if (coding.bits >= fewestRawBits) {
        out.put(Mode::raw, zone.count()).putAll(zone.values);
    } else {
        writeQuantised(out, zone, coding);
    }
}

/// Cuts `whole` into zones along its last axis.
Bytes encode(const Zone& whole, const ChannelCoding& coding) {
    ByteWriter out;
    if (coding.zones == 0 || whole.values.empty()) {
        writeZone(out, whole, coding.blocks.at(0));
        return out.bytes;
    }
    const auto layers = static_cast<size_t>(whole.shape.back());
    const size_t layerSize = whole.values.size() / layers;
    // No more zones than layers, so that each gets at least one. Ten layers in 4 zones start at 0,
    // 2, 5 and 7 and are 2, 3, 2 and 3 thick.
    const size_t zones = std::min(static_cast<size_t>(coding.zones), layers);
    ByteWriter outputOffsets, inputOffsets, zoneData;
    for (size_t i = 0; i < zones; ++i) {
        const size_t first = layers * i / zones;
        const size_t thickness = layers * (i + 1) / zones - first;
        Zone zone{whole.values.subspan(first * layerSize, thickness * layerSize), whole.shape};
        zone.shape.back() = static_cast<int32_t>(thickness);
        // Output offsets count values; input offsets count bytes from the end of the two tables.
        outputOffsets.put(static_cast<int32_t>(first * layerSize));
        inputOffsets.put(static_cast<int32_t>(zoneData.bytes.size()));
        writeZone(zoneData, zone, coding.blocks.at(i % coding.blocks.size()));
    }
    out.put(coding.zonedMarker, static_cast<uint16_t>(zones));
    return out.putAll(outputOffsets.bytes).putAll(inputOffsets.bytes).putAll(zoneData.bytes).bytes;
}

} // namespace

ChannelCoding ChannelCoding::quantised(int bits, int order, int zones) {
    return {.blocks = {{.mode = Mode::quantised, .bits = bits, .order = order}}, .zones = zones};
}

Bytes encodeRun(std::span<const float> values, const ChannelCoding& coding) {
    return encode({values, {static_cast<int32_t>(values.size())}}, coding);
}

Bytes encodeBox(std::span<const float> values, std::array<int32_t, 3> size, const ChannelCoding& coding) {
    return encode({values, {size.begin(), size.end()}}, coding);
}

Bytes deflateBytes(std::span<const uint8_t> bytes) {
    // `length` goes in as the worst-case size and comes back as the size used, to which the buffer
    // is then cut.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    Bytes stream(length);
    if (compress(stream.data(), &length, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
        throw std::runtime_error("zlib could not compress a channel");
    }
    stream.resize(length);
    return stream;
}

} // namespace standin
