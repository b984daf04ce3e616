/*
 * Describes the Birth operator's parameters in one constant table that ties each id to its name,
 * default, range and dialog controls. The operator's descriptor takes the table through
 * definitions(). The curve tables get no entries here; the operator's constructor fills them.
 */
#include "thinking_particles/operators/birth_parameters.h"

#include "thinking_particles/operators/parameter_defs.h"

namespace BirthParam {
namespace {

using Kind = ParamControls::Kind;

// The order follows CombineMode: add is 0, multiply 1, biggest 2. A new mode needs its name at the
// matching place.
constexpr int combineModeNames[] = {IDS_ADD, IDS_MULTIPLY, IDS_BIGGEST};

constexpr ParamDef curveParam(ParamId id, const char16_t* name) {
    // Each entry is one point of a Bezier triplet, with the channel's value in x and the chance of
    // a birth in y.
    return animatable({.id = id, .name = name, .type = ParamType::point3, .isTable = true});
}

// The two rates are separate parameters with one shared label, and rate_type chooses between them;
// its buttons stand in the order of RateType, percent before perSecond. Lifespan starts at 1, so a
// particle cannot be given a life of 0 here. By default the temperature and smoke curves take part
// and the speed and fuel curves do not.
constexpr ParamDef all[] = {
    simulatorNodeParam(),
    choiceParam(rateType, u"rate_type", int32_t(RateType::perSecond),
                {Kind::radioButtons, {IDC_BY_PERCENT, IDC_BY_SECOND}}),
    shownAs(IDS_RATE, animatable(realParam(ratePercent, u"rate_percent", 100, notNegative,
                                           {IDC_RATE_PERCENT, IDC_RATE_PERCENT_SPIN}))),
    shownAs(IDS_RATE, animatable(realParam(ratePerSecond, u"rate_per_sec", 25, notNegative,
                                           {IDC_RATE_PER_SECOND, IDC_RATE_PER_SECOND_SPIN}))),
    seedParam(seed),
    choiceParam(combine, u"combine", int32_t(CombineMode::biggest),
                {Kind::comboBox, {IDC_COMBINE}, combineModeNames}),
    integerParam(lifespan, u"lifespan", 25, {1, INT32_MAX}, {IDC_LIFESPAN, IDC_LIFESPAN_SPIN}),
    realParam(lifespanVariation, u"lifespan variation", 0, percentages,
              {IDC_LIFESPAN_VARIATION, IDC_LIFESPAN_VARIATION_SPIN}),
    realParam(size, u"size", 1, notNegative, {IDC_PARTICLE_SIZE, IDC_PARTICLE_SIZE_SPIN}),
    realParam(sizeVariation, u"size variation", 0, percentages,
              {IDC_SIZE_VARIATION, IDC_SIZE_VARIATION_SPIN}),
    realParam(mass, u"mass", 1, notNegative, {IDC_MASS, IDC_MASS_SPIN}),
    realParam(massVariation, u"mass variation", 0, percentages,
              {IDC_MASS_VARIATION, IDC_MASS_VARIATION_SPIN}),
    switchParam(useTemperature, u"use_t", true, IDC_USE_TEMPERATURE),
    switchParam(useSmoke, u"use_s", true, IDC_USE_SMOKE),
    switchParam(useSpeed, u"use_v", false, IDC_USE_SPEED),
    switchParam(useFuel, u"use_f", false, IDC_USE_FUEL),
    shownAs(IDS_TEMPERATURE_DIAGRAM, curveParam(temperatureCurve, u"td")),
    shownAs(IDS_SMOKE_DIAGRAM, curveParam(smokeCurve, u"sd")),
    shownAs(IDS_SPEED_DIAGRAM, curveParam(speedCurve, u"vd")),
    shownAs(IDS_FUEL_DIAGRAM, curveParam(fuelCurve, u"fd")),
};

} // namespace

std::span<const ParamDef> definitions() {
    // The span points into the constant table, so it stays valid as long as the library is loaded
    // and nobody has to free it.
    return all;
}

} // namespace BirthParam
