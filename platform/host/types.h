#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <cstdint>
#include <limits>

// The host's geometry types have the layout of the renderer's, and points are row vectors in both: the
// host's product A * B is `A.then(B)`.
using Point3 = Vector;
using Box3 = Box;
using Matrix3 = Transform;

/// A right-handed turn by `angle` radians about the unit vector `axis`.
Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);

struct Point2 {
    float x, y;
};

/// A scene time, in ticks.
using Ticks = int32_t;
inline constexpr Ticks ticksPerSecond = 4800;
/// The earliest time. It also stands for "no time".
inline constexpr Ticks noTime = std::numeric_limits<Ticks>::min();

/// The length of a frame of the scene's animation.
Ticks GetTicksPerFrame();

/// The times from `start` to `end`, both included.
struct Interval {
    Ticks start, end;

    static constexpr Interval forever() { return {noTime, std::numeric_limits<Ticks>::max()}; }
    static constexpr Interval never() { return {noTime, noTime}; }

    constexpr bool contains(Ticks time) const { return start <= time && time <= end; }
    constexpr bool operator==(const Interval&) const = default;
};

/// Identifies a class of scene objects, also in stored scenes.
struct ClassId {
    uint32_t a, b;

    constexpr bool operator==(const ClassId&) const = default;
};

/// The family that a class belongs to.
enum class SuperClassId : uint32_t {
    none = 0,
    node = 0x1,
    derivedObject = 0x2,
    geometry = 0x10,
    camera = 0x20,
    light = 0x30,
    helper = 0x50,
    referenceTarget = 0x200,
    renderer = 0xF00,
};
