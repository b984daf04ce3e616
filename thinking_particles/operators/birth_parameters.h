#pragma once

#include "grid/grid_channels.h"
#include "platform/host/param_block.h"

namespace BirthParam {

enum : ParamId {
    rateType = 1,
    ratePercent,
    ratePerSecond,
    seed,
    combine,
    lifespan,
    lifespanVariation,
    size,
    sizeVariation,
    mass,
    massVariation,
    useTemperature = 100,
    temperatureCurve,
    useSmoke,
    smokeCurve,
    useSpeed,
    speedCurve,
    useFuel,
    fuelCurve,
};

std::span<const ParamDef> definitions();

} // namespace BirthParam

enum class RateType : int32_t {
    percent = 0,   ///< Scales each place's chance of a birth, in each step.
    perSecond = 1, ///< Limits the births since the simulation started.
};

/// How the chances that the curves give become one.
enum class CombineMode : int32_t { add = 0, multiply = 1, biggest = 2 };

/// A curve that turns a channel's value into the chance of a birth.
struct BirthCurve {
    GridChannels::Enum channel;
    ParamId isUsed;
    /// A table of Bezier triplets: in-handle, knot, out-handle.
    ParamId points;
    /// The default curve peaks at half of this.
    float typicalRange;
};

inline constexpr std::array<BirthCurve, 4> birthCurves = {{
    {GridChannels::ChT, BirthParam::useTemperature, BirthParam::temperatureCurve, 1800.0f},
    {GridChannels::ChSmoke, BirthParam::useSmoke, BirthParam::smokeCurve, 1.0f},
    {GridChannels::ChSpeed, BirthParam::useSpeed, BirthParam::speedCurve, 100.0f},
    {GridChannels::ChFuel, BirthParam::useFuel, BirthParam::fuelCurve, 1.0f},
}};
