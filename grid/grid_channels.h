#pragma once

#include <cstdint>

/// The grids that a cache frame can hold. The ids are stored in cache files and mapping texts.
namespace GridChannels {

enum Enum : int32_t {
    ChNone = 0,
    ChT = 1, ///< Temperature, or the liquid fraction of a liquid simulation.
    ChSmoke = 2,
    ChSpeed = 3, ///< Derived from the velocity when the file does not store it.
    ChVelX = 4,
    ChVelY = 5,
    ChVelZ = 6,
    ChRed = 7,
    ChGreen = 8,
    ChBlue = 9,
    ChFuel = 10,
    ChWaveletEnergy = 14,
    ChAdvOriginX = 15,
    ChAdvOriginY = 16,
    ChAdvOriginZ = 17,
    ChRGB32 = 18, ///< Packed colour, seen only through `ChRed`, `ChGreen` and `ChBlue`.
    ChWaveletU = 19,
    ChWaveletV = 20,
    ChWaveletW = 21,
    ChVisc = 22,
    ChTexU = 23,
    ChTexV = 24,
    ChTexW = 25,
};

/// Ids below this can be stored in a file, remapped, smoothed and blended.
inline constexpr int storedCount = 26;
/// The number of channel slots in a frame.
inline constexpr int slotCount = 32;

/// The bit of a channel below `slotCount` in a channel mask.
constexpr uint32_t bit(int channel) {
    return uint32_t{1} << channel;
}

inline constexpr uint32_t velocityMask = bit(ChVelX) | bit(ChVelY) | bit(ChVelZ);
inline constexpr uint32_t colorMask = bit(ChRed) | bit(ChGreen) | bit(ChBlue);

/// The name of a channel in imported files and mapping texts; empty for an id that has none.
const char* importName(int channel);

} // namespace GridChannels
