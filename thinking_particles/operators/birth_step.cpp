/*
 * Performs the birth operator's calculation: a negative index runs a whole step, any other index
 * reads one output. A step seeds the generator, finds the simulator's grid, reads the rate,
 * collects candidate positions through Emitter and then creates particles from them. With a
 * calculate list, each newborn is announced and the list run for it before the next one is set up.
 * The outputs therefore live on the operator, where `bornParticle` and the counters always
 * describe the latest newborn, while candidates and budget belong to the step alone.
 */
#include "thinking_particles/operators/birth.h"
#include "thinking_particles/operators/emitter.h"
#include "thinking_particles/operators/inputs.h"
#include "thinking_particles/operators/parameter_defs.h"

/// The births of one step. Its state lies here and not in the operator, which the operators downstream call
/// back into.
class ThinkingParticleBirth::Step {
public:
    Step(ThinkingParticleBirth& birth, InOutNode& node, DYN& dyn)
        : birth(birth), block(*birth.pblock), node(node), dyn(dyn), inputs(node, dyn) {}

    void run();

private:
    /// Of the newborn. Each variation is the greatest share by which the value before it may fall short.
    struct Properties {
        Ticks lifeTicks;
        float lifeVariation;
        float size;
        float sizeVariation;
        float mass;
        float massVariation;
    };

    bool readRate();
    void findCandidates(const SimulatorGrid& grid);
    std::optional<Vector> readPoint() const;
    void bearCandidates();
    Properties readProperties() const;
    void bear(ParticleId particle, const Vector& position, const Properties& properties);
    void announce(ParticleId particle);

    ThinkingParticleBirth& birth;
    const IParamBlock2& block;
    InOutNode& node;
    DYN& dyn;
    const Inputs<Input> inputs;

    // Stays 1 at a rate per second, where the budget limits the births and not the chance.
    float probabilityFactor = 1.0f;
    /// At a rate per second: the births still owed since the simulation started, which may be negative.
    std::optional<double> budget;
    ZorArray<Vector> candidates;
};

int ThinkingParticleBirth::Calculate(int index, void* value, InOutNode* node, DYN& dyn) {
    if (index < 0) {
        Step(*this, *node, dyn).run();
    } else if (bornParticle >= 0) {
        // Reached only while a particle is on the outputs; otherwise `value` stays as the caller
        // passed it.
        writeOutput(Output(index), *static_cast<int32_t*>(value));
    }
    return 1;
}

void ThinkingParticleBirth::writeOutput(Output output, int32_t& value) const {
    switch (output) {
    case Output::bornParticle: value = bornParticle; break;
    case Output::frameCounter: value = frameCounter; break;
    case Output::animationCounter: value = animationCounter; break;
    }
}

void ThinkingParticleBirth::Step::run() {
    const INode* simulator = birth.simulatorNode();
    if (!simulator || !inputs.isOn()) return;
    // Has to precede findCandidates, whose draws come from this generator.
    birth.random.seedIfPending([&] { return inputs.readOr(Input::seed, block.getInt(BirthParam::seed)); });
    const std::optional<SimulatorGrid> grid = SimulatorGrid::of(*simulator, dyn.time);
    if (!grid || !readRate()) return;

    findCandidates(*grid);
    bearCandidates();
    if (!birth.calculateList) return;
    // Takes the last newborn off the outputs before the list finishes the step.
    announce(noParticle);
    birth.calculateList->finishStep(dyn);
}

bool ThinkingParticleBirth::Step::readRate() {
    const auto type = RateType(block.getInt(BirthParam::rateType, dyn.time));
    // Any type other than perSecond reads the percent parameter. A connected rate input replaces
    // whichever was chosen.
    const ParamId parameter =
        type == RateType::perSecond ? BirthParam::ratePerSecond : BirthParam::ratePercent;
    const std::optional<float> rate = inputs.read(Input::birthRate, block.getFloat(parameter, dyn.time));
    if (!rate) return false;
    if (type == RateType::percent) probabilityFactor = fromPercent(*rate);
    // Worked from the whole elapsed time and not from this step, so fractions and unmet births
    // carry over. At 100 per second, after 1.5 seconds with 140 born, 10 are owed.
    if (type == RateType::perSecond)
        budget = double(dyn.elapsedTicks) * *rate / ticksPerSecond - birth.animationCounter;
    return true;
}

void ThinkingParticleBirth::Step::findCandidates(const SimulatorGrid& grid) {
    const auto combine = CombineMode(block.getInt(BirthParam::combine));
    Emitter emitter(grid, combine, probabilityFactor, birth.random, candidates);
    // When memory runs out there are no candidates, and the step goes on to bear nothing.
    if (!emitter.tabulateCurves(block, dyn.time)) return;

    // Either connection replaces the scan of the cells, even when it yields no point; then nothing
    // is tested.
    if (inputs.isConnected(Input::position) || inputs.isConnected(Input::particle)) {
        if (const std::optional<Vector> point = readPoint()) emitter.emitAt(*point);
        return;
    }
    // An unmet budget grows without limit, but no cell gives more than one candidate.
    const auto cellCount = double(grid.resolution().cellCount());
    if (budget && *budget > 0.0) (void)candidates.reserveExact(saturateToInt(std::min(*budget, cellCount)));
    emitter.emitInCells();
}

std::optional<Vector> ThinkingParticleBirth::Step::readPoint() const {
    // A connected position wins over a connected particle, and a failed read does not fall back to
    // the particle.
    if (inputs.isConnected(Input::position)) return inputs.read(Input::position, Vector{});
    const std::optional<ParticleId> parent = inputs.particle();
    if (!parent) return std::nullopt;
    return dyn.master->Position(*parent);
}

void ThinkingParticleBirth::Step::bearCandidates() {
    // Over budget, the births are spread evenly over the candidates. A budget of NaN allows none.
    const int found = candidates.count();
    // Negated so that NaN counts as over budget; `found > *budget` would be false for NaN and let
    // every candidate through.
    const bool isThinned = budget && !(found <= *budget);
    // A negative budget, left when more were born than the rate now calls for, becomes a count of
    // 0.
    const int count = isThinned ? std::max(saturateToInt(*budget), 0) : found;
    // With 10 found and a budget of 4 the stride is 2.5, which picks candidates 0, 2, 5 and 7. The
    // test of `count` keeps a budget of 0 out of the division.
    const double stride = isThinned && count > 0 ? found / *budget : 1.0;

    ZorArray<ParticleId> newborn;
    // On failure nobody is born and the counters stay, so at a rate per second the next budget
    // still includes these births.
    if (!newborn.setExactSize(count)) return;
    dyn.CreateParticles(count, newborn.data());
    // Read once, before the first newborn is announced, so the whole batch shares the same base
    // values and only the random variation differs.
    const Properties properties = readProperties();
    // The cap at found - 1 keeps a rounded-up product of index and stride inside the candidates.
    for (int i = 0; i < count; ++i)
        bear(newborn[i], candidates[std::min(int(i * stride), found - 1)], properties);
}

ThinkingParticleBirth::Step::Properties ThinkingParticleBirth::Step::readProperties() const {
    const auto real = [&](Input input, ParamId id) {
        return inputs.readOr(input, block.getFloat(id, dyn.time));
    };
    const int32_t frames = inputs.readOr(Input::lifespan, block.getInt(BirthParam::lifespan, dyn.time));
    // In single precision the division undoes the rounding of its divisor: 25 frames give 4000, not 3999.
    return {.lifeTicks = saturateToInt(float(frames) / FRAMEPERTICKS()),
            .lifeVariation = fromPercent(real(Input::lifespanVariation, BirthParam::lifespanVariation)),
            .size = real(Input::size, BirthParam::size),
            .sizeVariation = fromPercent(real(Input::sizeVariation, BirthParam::sizeVariation)),
            .mass = real(Input::mass, BirthParam::mass),
            .massVariation = fromPercent(real(Input::massVariation, BirthParam::massVariation))};
}

void ThinkingParticleBirth::Step::bear(ParticleId particle, const Vector& position,
                                       const Properties& properties) {
    MasterSystem& particles = *dyn.master;
    OperatorRandom& random = birth.random;
    // Position, life, size, mass and group are all set before the announcement, so operators
    // downstream meet a complete particle.
    particles.SetPosition(particle, position);
    particles.SetLife(particle, saturateToInt(random.vary(properties.lifeTicks, properties.lifeVariation)));
    particles.SetSize(particle, float(random.vary(properties.size, properties.sizeVariation)));
    particles.SetMass(particle, float(random.vary(properties.mass, properties.massVariation)));
    if (birth.group) particles.SetGroup(particle, birth.group);
    // Counted before the announcement, so the outputs include this particle. This counter is also
    // what the next step's budget subtracts.
    ++birth.animationCounter;
    ++birth.frameCounter;

    if (!birth.calculateList) return;
    announce(particle);
    birth.calculateList->runForParticle(dyn);
}

/// Puts a particle on the outputs, and has the operators downstream sign up with the operator's own list.
void ThinkingParticleBirth::Step::announce(ParticleId particle) {
    // The particle and the list must both be in place before SetOutReCalculate, which is handed
    // `dyn` and with it the list to sign up with.
    birth.bornParticle = particle;
    dyn.calculateList = birth.calculateList;
    node.SetOutReCalculate(InOutNode::allOutputs, dyn);
}
