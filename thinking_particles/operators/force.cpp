/*
 * Defines the force operator's parameters and ports, and pushes one particle in each calculation.
 * The particle's position is taken into grid space, the simulator's velocity is sampled there, and
 * a randomly varied share of it replaces the particle's own velocity. The same share then scales a
 * turn worked out from the flow around the particle. A particle outside the grid is either deleted
 * or left as it is.
 */
#include "thinking_particles/operators/force.h"

#include "thinking_particles/operators/parameter_defs.h"
#include "thinking_particles/operators/simulator_grid.h"

namespace {

namespace Param {
enum : ParamId { influence = 1, influenceVariation, ignorePlaySpeed, rotate, deleteOutside, seed };
}

constexpr ParamDef parameters[] = {
    shownAs(IDS_PARAMETERS, simulatorNodeParam()),
    shownAs(IDS_INFLUENCE, animatable(realParam(Param::influence, u"influence", 100, percentages,
                                                {IDC_INFLUENCE, IDC_INFLUENCE_SPIN}))),
    shownAs(IDS_INFLUENCE,
            animatable(realParam(Param::influenceVariation, u"influence variation", 0, percentages,
                                 {IDC_INFLUENCE_VARIATION, IDC_INFLUENCE_VARIATION_SPIN}))),
    seedParam(Param::seed),
    shownAs(IDS_PARAMETERS,
            switchParam(Param::ignorePlaySpeed, u"ignore_play_speed", false, IDC_IGNORE_TIME_SCALE)),
    shownAs(IDS_PARAMETERS, switchParam(Param::rotate, u"rotate", true, IDC_AFFECT_ORIENTATION)),
    shownAs(IDS_DELETE_OUTSIDE,
            switchParam(Param::deleteOutside, u"delete_outside", false, IDC_DELETE_OUTSIDE)),
};

// The order is binding: after the automatic On and Time these are inputs 2, 3 and 4, the values of
// `particle`, `influence` and `seed` in Input.
constexpr PortDef inputPorts[] = {
    {u"Particle", PortType::particle, PortStyle::mainInput},
    {u"Influence", PortType::real},
    {u"Seed", PortType::integer},
};

/// Not quite 1/30, and stored scenes move by it.
constexpr float nominalFrameDuration = 0.03333f;
/// Of a solid ball of radius 1, for each unit of mass.
constexpr float momentOfInertia = 0.4f;
// Smaller turns are dropped, which also keeps the division by the spin's length away from zero.
constexpr float leastSpin = 1e-6f;

float stepSeconds(const DYN& dyn) {
    return float(dyn.stepTicks) / ticksPerSecond;
}

/// The torque of the flow at the six neighbours of `g`, relative to `flow` there. In world axes.
Vector torqueAround(const SimulatorGrid& grid, const Box& bounds, const Vector& g, const Vector& flow) {
    // One cell each way along the grid's axes. In a grid aligned with the world with cells of size
    // 1, a y velocity that grows by 1 per cell along x gives (0, 0, 1) from each x neighbour,
    // together 2 about z. A uniform flow gives no torque.
    constexpr Vector steps[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    Vector torque{};
    for (const Vector& step : steps) {
        // A neighbour outside the grid or without a velocity adds nothing, so at the border fewer
        // than six contribute.
        if (!bounds.contains(g + step)) continue;
        if (const std::optional<Vector> there = grid.sampleVelocity(g + step))
            torque += cross(grid.gridToWorld.transformVector(step), *there - flow);
    }
    return torque;
}

void turnParticle(ParticleId particle, const Vector& torque, float blend, DYN& dyn) {
    MasterSystem& particles = *dyn.master;
    const float mass = particles.Mass(particle);
    // Mass is a divisor below; a particle without any is not turned.
    if (mass == 0.0f) return;
    // A torque of 2 on mass 1 over 0.1 seconds gives 2 / 0.4 * 0.1 = 0.5; with a blend of 0.5 the
    // particle turns by 0.25.
    const Vector spin = torque / (momentOfInertia * mass) * stepSeconds(dyn);
    const float angle = length(spin);
    // A tiny mass can make the spin overflow, and an infinite or NaN angle would spoil the
    // alignment for good.
    if (!std::isfinite(angle) || angle <= leastSpin) return;
    const Matrix3 turn = RotAngleAxisMatrix(spin / angle, angle * blend);
    particles.SetAlignment(particle, turn.then(particles.Alignment(particle)));
}

} // namespace

ThinkingParticleForce::Descriptor ThinkingParticleForce::descriptor({
    .name = u"Zorvane TP Force",
    .internalName = u"OP_ZorvaneTPForce",
    .classId = {0x155a4c21, 0xb72d7471},
    .parameters = {.blockId = 0x1438, .params = parameters, .name = u"Parameters", .rollout = {IDD_FORCE}},
    .automaticInputs = onAndTimeInputs,
    .inputs = inputPorts,
});

int ThinkingParticleForce::EnumDyn(InOutNode*, DynEvent event, void*) {
    if (event == DynEvent::simulationReset) random.restart();
    return 0;
}

int ThinkingParticleForce::Calculate(int, void*, InOutNode* node, DYN& dyn) {
    const Inputs<Input> inputs(*node, dyn);
    if (inputs.isOn()) pushParticle(inputs, dyn);
    return 1;
}

void ThinkingParticleForce::pushParticle(const Inputs<Input>& inputs, DYN& dyn) {
    const std::optional<ParticleId> particle = inputs.particle();
    const INode* simulator = particle ? simulatorNode() : nullptr;
    if (!simulator) return;
    // Comes before drawBlend, which takes its variation from this generator.
    random.seedIfPending([&] { return inputs.readOr(Input::seed, pblock->getInt(Param::seed)); });
    const std::optional<SimulatorGrid> grid = SimulatorGrid::of(*simulator, dyn.time);
    if (!grid) return;

    MasterSystem& particles = *dyn.master;
    const Box bounds = grid->bounds();
    const Vector g = grid->worldToGrid.transformPoint(particles.Position(*particle));
    // Decided before drawBlend, so particles outside use up no draws. Without deletion they keep
    // their velocity and alignment.
    if (!bounds.contains(g)) {
        if (pblock->getInt(Param::deleteOutside)) particles.Die(*particle);
        return;
    }

    // Needed before the velocity is sampled, both here and around the particle in torqueAround.
    grid->prepareTriple(GridChannels::ChVelX);
    // A missing velocity counts as still air, so the particle is slowed by the blend and not left
    // alone.
    const Vector flow = grid->sampleVelocity(g).value_or(Vector{});
    // Drawn once and used for both velocity and turn, so the two follow the flow to the same
    // degree.
    const float blend = drawBlend(inputs, dyn);
    const Vector carried = flow * velocityScale(flowDuration(*grid, dyn.time), dyn.stepTicks);
    particles.SetVelocity(*particle, mix(particles.Velocity(*particle), carried, blend));
    if (pblock->getInt(Param::rotate))
        turnParticle(*particle, torqueAround(*grid, bounds, g, flow), blend, dyn);
}

float ThinkingParticleForce::drawBlend(const Inputs<Input>& inputs, const DYN& dyn) {
    // The influence can be animated, but stored scenes have always used its value at time 0.
    const float influence = fromPercent(inputs.readOr(Input::influence, pblock->getFloat(Param::influence)));
    const float variation = fromPercent(pblock->getFloat(Param::influenceVariation, dyn.time));
    // The clamp keeps the base of the power below from going negative, which would give NaN for
    // fractional exponents.
    const float sharePerSecond = clampOrLow(float(random.vary(influence, variation)), 0.0f, 1.0f);
    // Makes the effect independent of the step length. A share of 0.5 per second over half a
    // second gives 1 - 0.5^0.5, about 0.293; two such steps leave 0.707 * 0.707 = 0.5 of the old
    // velocity, as one full second does.
    return 1.0f - std::pow(1.0f - sharePerSecond, stepSeconds(dyn));
}

float ThinkingParticleForce::flowDuration(const SimulatorGrid& grid, Ticks time) const {
    // Ignoring the play speed means a fixed duration in place of the one the frame reports.
    return pblock->getInt(Param::ignorePlaySpeed, time) ? nominalFrameDuration : grid.frameTimeStep();
}
