/*
 * Builds parameter definitions that operators can list in constexpr arrays. Makers such as
 * realParam fill in a whole definition, narrower ones such as seedParam and switchParam adjust
 * what another maker returns, and shownAs and animatable change a finished copy, so calls can be
 * nested.
 */
#pragma once

#include "platform/host/node.h"
#include "platform/host/param_block.h"
#include "platform/simulator/cache_access.h"
#include "thinking_particles/resources/ids.h"

// The kinds of parameter that the operators have, each with its controls.

/// Accepts only the nodes of simulators.
class ValidatorSim final : public PBValidator {
public:
    bool accepts(INode* node) const override { return findInterface<SimulatorMarker>(baseObjectOf(node)); }
};

// Definitions keep a pointer to this validator, so it has to be an object with static lifetime.
inline constexpr ValidatorSim simulatorsOnly;

/// Every operator's block has this parameter.
inline constexpr ParamId simulatorNodeId = 0;

inline constexpr ParamRange percentages = {0, 100};
inline constexpr ParamRange notNegative = {0, 1e20};

// Turns a percentage into a factor: 25 becomes 0.25.
constexpr float fromPercent(float percentage) {
    return percentage * 0.01f;
}

constexpr ParamDef simulatorNodeParam() {
    return {.id = simulatorNodeId,
            .name = u"node",
            .type = ParamType::node,
            .validator = &simulatorsOnly,
            .controls = {ParamControls::Kind::pickButton, {IDC_PICK_NODE}}};
}

constexpr ParamDef realParam(ParamId id, const char16_t* name, double defaultValue, ParamRange range,
                             std::array<int, 2> spinner) {
    return {.id = id,
            .name = name,
            .type = ParamType::real,
            .defaultValue = defaultValue,
            .range = range,
            .controls = {ParamControls::Kind::spinner, spinner}};
}

constexpr ParamDef integerParam(ParamId id, const char16_t* name, int32_t defaultValue, ParamRange range,
                                std::array<int, 2> spinner) {
    ParamDef param = realParam(id, name, defaultValue, range, spinner);
    // The default passes through a double, which holds every int32_t exactly, so only the type has
    // to change.
    param.type = ParamType::integer;
    return param;
}

constexpr ParamDef seedParam(ParamId id) {
    return integerParam(id, u"seed", 0, {0, 65535}, {IDC_SEED, IDC_SEED_SPIN});
}

/// A choice among the numbers from 0 to `last`.
constexpr ParamDef choiceParam(ParamId id, const char16_t* name, int32_t last, ParamControls controls) {
    // `last` itself is allowed, so three choices need a `last` of 2.
    return {
        .id = id, .name = name, .type = ParamType::integer, .range = {0, double(last)}, .controls = controls};
}

constexpr ParamDef switchParam(ParamId id, const char16_t* name, bool isOn, int checkBox) {
    ParamDef param = choiceParam(id, name, 1, {ParamControls::Kind::checkBox, {checkBox}});
    // The switch is stored as an integer, 1 for on and 0 for off.
    param.defaultValue = isOn;
    return param;
}

/// With a string resource for the name that users see.
constexpr ParamDef shownAs(int displayName, ParamDef param) {
    param.displayName = displayName;
    return param;
}

constexpr ParamDef animatable(ParamDef param) {
    param.isAnimatable = true;
    return param;
}
