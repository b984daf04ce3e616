#pragma once

#include <cstdint>

/// The values that a particle system can hold for each particle. The ids are stored in cache files.
namespace ParticleChannels {

enum Enum : int32_t {
    position = 0, ///< In the cell coordinates of the frame.
    velocity = 1,
    size = 2,
    age = 3,
    color = 4,
    unnamedVector = 8,
    id = 10, ///< One 64-bit integer.
    viscosity = 17,
};

inline constexpr int count = 18;

/// What the words of a channel mean. The values cross the library boundary.
enum class Type : int32_t { none = 0, integer = 6, identifier = 7, real = 10 };

constexpr bool exists(int channel) {
    return channel >= 0 && channel < count;
}

/// The number of 32-bit words that one particle takes in the channel.
constexpr int storedComponents(int channel) {
    constexpr int words[count] = {3, 3, 1, 1, 3, 1, 0, 0, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1};
    return exists(channel) ? words[channel] : 1;
}

constexpr Type typeOf(int channel) {
    constexpr int firstInteger = 12, lastInteger = 16;
    if (!exists(channel) || storedComponents(channel) == 0) return Type::none;
    if (channel == id) return Type::identifier;
    return channel >= firstInteger && channel <= lastInteger ? Type::integer : Type::real;
}

/// How the bytes of a channel are coded in a file.
enum class Method : int32_t {
    raw = 0,
    zip = 1,
    codec = 2,
    planarCodec = 3, ///< All first components, then all second ones, and so on.
    zippedBitPlanes = 4,
};

} // namespace ParticleChannels
