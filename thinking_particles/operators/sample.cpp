/*
 * Reads a simulator's cache at a position, in two phases that share `readings`. A call of
 * Calculate with a negative index samples the connected outputs and replaces the readings; a call
 * with an output's index then only copies the matching value out. SimulatorGrid turns the world
 * position into cell coordinates, which must pass a bounds test before anything is sampled. Each
 * early exit yields zeroed readings, so no values of an earlier calculation survive.
 */
#include "thinking_particles/operators/sample.h"

#include "thinking_particles/operators/inputs.h"
#include "thinking_particles/operators/parameter_defs.h"
#include "thinking_particles/operators/simulator_grid.h"

#include <cstring>

using namespace GridChannels;

namespace {

constexpr ParamDef parameters[] = {simulatorNodeParam()};

constexpr PortDef inputPorts[] = {{u"Position", PortType::position, PortStyle::mainInput}};

// The order must match the Output enum, because a port's index is cast straight to it.
constexpr PortDef outputPorts[] = {
    {u"Velocity", PortType::velocity, PortStyle::output},
    {u"Smoke", PortType::real, PortStyle::output},
    {u"Temperature", PortType::real, PortStyle::extraOutput},
    {u"Fuel", PortType::real, PortStyle::extraOutput},
    {u"Color", PortType::color, PortStyle::extraOutput},
    {u"Viscosity", PortType::real, PortStyle::extraOutput},
    {u"Speed", PortType::real, PortStyle::extraOutput},
};

/// Whether `g` lies from the first cell up to, but not on, the last along each axis. False for NaN.
bool liesBetweenCells(const Vector& g, const Vec3i& resolution) {
    // Negated as a whole so that NaN fails. With 10 cells, 8.9 passes and 9 does not; an axis of
    // one cell admits nothing.
    for (int axis = 0; axis < 3; ++axis)
        if (!(g[axis] >= 0.0f && g[axis] < float(resolution[axis] - 1))) return false;
    return true;
}

} // namespace

ThinkingParticleSample::Descriptor ThinkingParticleSample::descriptor({
    .name = u"Zorvane TP Sample",
    .internalName = u"OP_ZorvaneTPSample",
    .classId = {0x75ca4c21, 0xb72d7170},
    .parameters = {.blockId = 0x1438, .params = parameters, .name = u"Parameters", .rollout = {IDD_SAMPLE}},
    .automaticInputs = onAndTimeInputs,
    .inputs = inputPorts,
    .outputs = outputPorts,
});

int ThinkingParticleSample::Calculate(int index, void* value, InOutNode* node, DYN& dyn) {
    if (index >= 0) {
        writeOutput(Output(index), value);
    } else {
        readings = takeReadings(*node, dyn);
    }
    return 1;
}

ThinkingParticleSample::Readings ThinkingParticleSample::takeReadings(InOutNode& node, DYN& dyn) const {
    const Inputs<Input> inputs(node, dyn);
    const INode* simulator = inputs.isOn() ? simulatorNode() : nullptr;
    if (!simulator) return {};
    const std::optional<SimulatorGrid> grid = SimulatorGrid::of(*simulator, dyn.time);
    if (!grid) return {};
    const Vector g = grid->worldToGrid.transformPoint(inputs.readOr(Input::position, Vector{}));
    return liesBetweenCells(g, grid->resolution()) ? sampleAt(*grid, g, node, dyn.stepTicks) : Readings{};
}

ThinkingParticleSample::Readings ThinkingParticleSample::sampleAt(const SimulatorGrid& grid, const Vector& g,
                                                                  const InOutNode& node, Ticks stepTicks) {
    const auto isWanted = [&](Output output) { return node.isOutputConnected(int(output)); };
    const auto scalar = [&](Output output, Enum channel) {
        // The tests stop at the first that fails, so an unconnected output costs neither the
        // preparation nor the lookup.
        return isWanted(output) && grid.prepare(channel) ? grid.sample(g, channel) : 0.0f;
    };

    Readings taken;
    if (isWanted(Output::velocity)) {
        grid.prepareTriple(ChVelX);
        // With a frame of 0.04 and a step of 160 ticks the scale is 0.00025, so a velocity of 100
        // becomes 0.025 per tick and adds up to 4 over the step, which is 100 times 0.04.
        const float scale = velocityScale(grid.frameTimeStep(), stepTicks);
        taken.velocity = grid.sampleVelocity(g).value_or(Vector{}) * scale;
        taken.speed = length(taken.velocity);
    } else {
        taken.speed = scalar(Output::speed, ChSpeed);
    }
    if (isWanted(Output::color)) {
        grid.prepareTriple(ChRed);
        taken.color = grid.sampleTriple(g, ChRed).value_or(Vector{});
    }
    taken.temperature = scalar(Output::temperature, ChT);
    taken.smoke = scalar(Output::smoke, ChSmoke);
    taken.fuel = scalar(Output::fuel, ChFuel);
    taken.viscosity = scalar(Output::viscosity, ChVisc);
    return taken;
}

void ThinkingParticleSample::writeOutput(Output output, void* value) const {
    // The target is untyped, so the reading's own type sets how many bytes are copied; it has to
    // agree with the port's type.
    const auto write = [value](const auto& reading) { std::memcpy(value, &reading, sizeof reading); };
    switch (output) {
    case Output::velocity: return write(readings.velocity);
    case Output::smoke: return write(readings.smoke);
    case Output::temperature: return write(readings.temperature);
    case Output::fuel: return write(readings.fuel);
    case Output::color: return write(readings.color);
    case Output::viscosity: return write(readings.viscosity);
    case Output::speed: return write(readings.speed);
    }
}
