/*
 * Runs a birth operator on small simulated grids and checks which particles come out, in what
 * order and with what values. A test typically builds a TuvoFrame, wraps it in a simulator node,
 * adds operators that read this node, sets parameters or feeds inputs, and then advances system,
 * which fills particles. Settings change between steps and system.reset() begins a new run, so the
 * order of these calls matters. Exact expectations are possible because the random numbers repeat:
 * draws holds the first ones a run takes.
 */
#include "tests/thinking_particles/operator_fixture.h"

namespace {

using namespace GridChannels;
using standin::TuvoFrame;
using test::constant;
using test::frameTicks;
using test::isNear;
using test::Operator;

/// What the C library's drand48 gives after srand48(0).
constexpr double draws[] = {0.170828036106, 0.749901980485, 0.096371655624, 0.870465227027,
                            0.577303506795, 0.785799258840, 0.692194153459};

struct Birth : test::OperatorTest {
    /// The share of the cells that give birth in one step.
    float shareBorn(const Vec3i& resolution) {
        // The reset drops earlier particles and restarts the draws, so calls under different
        // settings can be compared. A step of zero ticks still bears, because the percentage is a
        // chance per step and not per second.
        system.reset();
        system.step(0);
        return float(particles.size()) / float(resolution.cellCount());
    }
};

TEST_F(Birth, DrawsInAFixedOrderAndReplaysAfterAReset) {
    const Operator birth = addCertainBirth(&addSimulator(TuvoFrame()));
    birth.set(u"size", 2).set(u"mass", 4);
    birth.set(u"lifespan variation", 100).set(u"size variation", 50).set(u"mass variation", 25);
    system.step(frameTicks);
    system.step(frameTicks);
    const std::vector<standin::Particle> firstRun = particles;
    ASSERT_EQ(particles.size(), 2u);
    // One birth takes seven draws: 0 decides it, 1 to 3 place it in z, y and x, and 4 to 6 vary
    // life, size and mass. The cell is centred on the origin, hence the minus 0.5. A variation is
    // the percentage that a draw may take off: a mass of 4 with 25 percent loses up to 1, here
    // 0.692, which leaves 3.308.
    EXPECT_TRUE(isNear(particles[0].position, Vector(draws[3], draws[2], draws[1]) - Vector(0.5f), 1e-6f));
    EXPECT_EQ(particles[0].life, int(4000 * (1 - draws[4])));
    EXPECT_NEAR(particles[0].size, 2 - draws[5], 1e-6);
    EXPECT_NEAR(particles[0].mass, 4 - draws[6], 1e-6);

    birth.set(u"seed", 1);
    // With seed 1 the run must differ; the Seed input must then win over the parameter and bring
    // the first run back. The unfed pass goes first, since nothing here takes an input away again.
    for (const bool isSeedOverridden : {false, true}) {
        if (isSeedOverridden) birth.node.feed(u"Seed", 0);
        system.reset();
        system.step(frameTicks);
        system.step(frameTicks);
        EXPECT_EQ(particles == firstRun, isSeedOverridden);
    }
}

TEST_F(Birth, BearsOneParticleInEachCellOfAPlacedGrid) {
    TuvoFrame frame({4, 3, 2});
    frame.transform = Transform::scaling({0.5f, 1, 2}).then(Transform::translation({1, 2, 3}));
    const Transform placement = Transform::rotation({0, 0, 1}, 1).then(Transform::translation({10, 0, 0}));
    addCertainBirth(&addSimulator(frame, placement));
    system.step(frameTicks);
    ASSERT_EQ(particles.size(), 24u);
    for (int id = 0; id < 24; ++id) {
        // frame.transform leads from the simulator's space to cells, so the placement has to be
        // undone first. Cell centres lie on whole numbers, so a particle is at most 0.5 away along
        // each axis; the rest of the tolerance absorbs rounding.
        const Vector g =
            frame.transform.transformPoint(placement.inverse().transformPoint(particles[id].position));
        EXPECT_TRUE(isNear(g, frame.resolution.cellAt(id).toVector(), 0.5001f));
        EXPECT_EQ(particles[id].life, 4000);
    }
}

TEST_F(Birth, BearsInTheHotCellsOfALongRowInOrder) {
    // The default curve gives 900 a chance of 1 and 0 a chance of 0; 600 cells take several runs of cells.
    constexpr int length = 600;
    // 255 is hot by the modulo already, as 36 * 7 + 3, so 256 is the one cell added by hand.
    // Together they make a hot pair on both sides of a multiple of 256.
    const auto isHot = [](int x) { return x % 7 == 3 || x == 255 || x == 256; };
    TuvoFrame frame({length, 1, 1});
    frame.addGrid(ChT, [&](const Vector& cell) { return isHot(int(cell.x)) ? 900.0f : 0.0f; });
    add(birthClass, &addSimulator(frame)).set(u"use_s", 0);
    system.step(frameTicks);
    std::vector<int> born, hot;
    // Rounding gives back the cell, as a particle lies within half a cell of its centre. The list
    // is not sorted, so the comparison also checks the order of birth.
    for (const standin::Particle& particle : particles) born.push_back(int(std::lround(particle.position.x)));
    for (int x = 0; x < length; ++x)
        if (isHot(x)) hot.push_back(x);
    EXPECT_EQ(born, hot);
}

TEST_F(Birth, LooksTheChanceUpInAQuantisedCurve) {
    // The first draw decides, so the rate at which the one cell starts to bear gives its chance.
    const std::pair<float, float> chances[] = {
        {760.78125f, 0.15623f}, {810, 0.50033f}, {900, 0.99999f}, {990, 0.49707f}};
    const Operator birth = add(birthClass);
    for (const auto& [temperature, chance] : chances) {
        TuvoFrame frame;
        frame.addGrid(ChT, constant(temperature));
        birth.block().setNode(0, 0, &addSimulator(frame));
        for (const float margin : {0.9998f, 1.0002f}) {
            // The cell bears when draws[0] lies below rate / 100 * chance. For 810 the turning
            // point is 17.083 / 0.50033 = 34.14 percent, and a shift of 0.02 percent to either
            // side must flip the result, which is fine enough to tell 0.50033 from 0.5. For
            // 760.78125 the rate is about 109 percent, so it must not be capped at 100 before the
            // chance is applied.
            birth.set(u"rate_percent", 100 * draws[0] / chance * margin);
            EXPECT_EQ(shareBorn(frame.resolution), margin > 1) << temperature;
        }
    }
}

TEST_F(Birth, CombinesTheChannelsThatTakePart) {
    TuvoFrame frame({24, 24, 24});
    frame.addGrid(ChT, constant(810.0f));
    frame.addGrid(ChFuel, constant(0.45f));
    frame.addVectorGrid(ChVelX, constant(Vector(0, 27, 36)));
    const Operator birth = add(birthClass, &addSimulator(frame)).set(u"use_f", 1).set(u"rate_percent", 80);
    // Both channels give a chance of 0.5: mode 0 adds them to 1, mode 1 multiplies them to 0.25
    // and mode 2 stays at 0.5. Over 13824 cells the share strays by about 0.004, well within 0.02.
    // Mode 1 comes last because the checks after the loop build on it.
    for (const auto& [mode, chance] : {std::pair(0, 1.0f), {2, 0.5f}, {1, 0.25f}}) {
        birth.set(u"combine", mode);
        EXPECT_NEAR(shareBorn(frame.resolution), 0.8f * chance, 0.02f) << mode;
    }
    // A third chance of 0.5, for a speed of 45 from 27 and 36, gives 0.8 * 0.125 = 0.1. Clearing
    // the td curve takes its channel out of the product instead of making it 0, so the share rises
    // to 0.2.
    birth.set(u"use_v", 1);
    EXPECT_NEAR(shareBorn(frame.resolution), 0.1f, 0.02f);
    birth.setCurve(u"td", {});
    EXPECT_NEAR(shareBorn(frame.resolution), 0.2f, 0.02f);
}

TEST_F(Birth, SurvivesOddCurvesAndValues) {
    // The last cell's NaN may spill into the cell before, whose own value also gives entry 0.
    TuvoFrame frame({6, 1, 1});
    frame.addGrid(ChT, [](const Vector& cell) {
        return std::array{-1e30f, 5.0f, 1e30f, 1e30f, 0.0f, NAN}[int(cell.x)];
    });
    const Operator birth = add(birthClass, &addSimulator(frame));
    // Three points on one spot are still a whole knot, whose value 1 holds even for NaN. Two
    // points are no whole triplet and bear nothing. The six points climb from 0 at 7 to 1 at 8, so
    // just the two cells of 1e30 bear.
    const std::pair<std::vector<Point3>, float> cases[] = {
        {{{5, 1, 0}, {5, 1, 0}, {5, 1, 0}}, 1.0f},
        {{{0, 1, 0}, {9, 1, 0}}, 0.0f},
        {{{6, 0, 0}, {7, 0, 0}, {7, 0, 0}, {8, 1, 0}, {8, 1, 0}, {9, 1, 0}}, 2.0f / 6}};
    for (const auto& [points, share] : cases) {
        birth.setCurve(u"td", points);
        EXPECT_EQ(shareBorn(frame.resolution), share);
    }
}

TEST_F(Birth, KeepsToItsRatePerSecondWhateverTheStep) {
    addCertainBirth(&addSimulator(TuvoFrame({4, 4, 4}))).set(u"rate_type", 1);
    // The default rate is 25 a second. At 4800 ticks a second, a step of 60 owes 0.3125 births, so
    // the remainder must be carried from step to step for the total to come out exactly.
    for (const Ticks step : {60, 160, 4800}) {
        system.reset(1000);
        for (const size_t total : {25, 50}) {
            for (Ticks elapsed = 0; elapsed < ticksPerSecond; elapsed += step) system.step(step);
            EXPECT_EQ(particles.size(), total) << step;
        }
    }
}

TEST_F(Birth, SpreadsABudgetEvenlyOverTheCandidates) {
    const Operator birth = addCertainBirth(&addSimulator(TuvoFrame({50, 1, 1}))).set(u"rate_type", 1);
    birth.set(u"rate_per_sec", 20);
    system.step(ticksPerSecond);
    ASSERT_EQ(particles.size(), 20u);
    // Spreading 20 births over 50 cells takes every 2.5th one, rounded down: 0, 2, 5, 7 and so on
    // up to 47.
    for (int id = 0; id < 20; ++id) EXPECT_NEAR(particles[id].position.x, id * 5 / 2, 0.5f);

    birth.set(u"rate_per_sec", 1);
    system.step(frameTicks);
    EXPECT_EQ(particles.size(), 20u);
    // However high the rate, a cell bears once per step, so 50 join the 20. The lifespan in ticks
    // exceeds 32 bits and must stop at INT32_MAX instead of wrapping.
    birth.set(u"rate_per_sec", 1e20f).set(u"lifespan", 2e9f);
    system.step(frameTicks);
    EXPECT_EQ(particles.size(), 70u);
    EXPECT_EQ(particles.back().life, INT32_MAX);
}

TEST_F(Birth, TakesInputsOverAnimatedParameters) {
    const Operator birth = addCertainBirth(&addSimulator(TuvoFrame({2, 2, 2})));
    birth.block().makesKeys = true;
    // The second step meets the rate midway between the keys, at 100 percent, so all 8 cells bear.
    birth.set(u"rate_percent", 0, frameTicks).set(u"rate_percent", 200, 3 * frameTicks);
    system.step(frameTicks);
    EXPECT_TRUE(particles.empty());
    system.step(frameTicks);
    EXPECT_EQ(particles.size(), 8u);

    birth.node.feed(u"Position", Point3(50, 60, 70));
    birth.node.feed(u"Lifespan", 3);
    birth.node.feed(u"Size", 5.0f);
    birth.node.feed(u"Mass", 6.0f);
    birth.node.feed(u"Mass Variation", 10.0f);
    birth.node.feed(u"Birth Rate", 100.0f);
    system.reset();
    system.step(frameTicks);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(std::tuple(particles[0].position, particles[0].life, particles[0].size),
              std::tuple(Point3(50, 60, 70), 480, 5.0f));
    // A fed position needs no draws, so the mass takes draw 3 and not 6. Life and size still use
    // up draws 1 and 2, although they have no variation here.
    EXPECT_NEAR(particles[0].mass, 6 - 0.6 * draws[3], 1e-6);
}

TEST_F(Birth, BearsNothingWhenOffOrAnInputIsUnusable) {
    INode& simulator = addSimulator(TuvoFrame({2, 2, 2}));
    // An input that yields nothing stops the operator; it does not fall back on the parameter. All
    // these operators share one system, so a single particle from any of them fails the test.
    for (const char16_t* input : {u"On", u"Birth Rate", u"Position", u"Particle"})
        addCertainBirth(&simulator).node.feedNothing(input);
    addCertainBirth(&simulator).node.feed(u"On", 0);
    addCertainBirth(&simulator).node.feed(u"Particle", noParticle);
    addCertainBirth(&simulator).node.feed(u"Position", Point3(NAN));
    for (const int type : {0, 1})
        addCertainBirth(&simulator).set(u"rate_type", type).node.feed(u"Birth Rate", NAN);
    system.step(frameTicks);
    EXPECT_TRUE(particles.empty());
}

TEST_F(Birth, ShowsEachNewbornOnceToTheOperatorsDownstream) {
    INode& simulator = addSimulator(TuvoFrame({2, 1, 1}));
    const Operator parent = addCertainBirth(&simulator);
    const Operator child = addCertainBirth(&simulator);
    child.node.connect(u"Particle", parent.node, u"*Born Particle");
    // The watches are references that fill up while the system steps, so they are set up before
    // the first step.
    const auto& parents = watch<int32_t>(parent, u"*Born Particle", PortType::particle);
    const auto& children = watch<int32_t>(child, u"*Born Particle", PortType::particle);
    const auto& inFrame = watch<int32_t>(child, u"*Particle Frame Counter", PortType::integer);
    const auto& inAll = watch<int32_t>(child, u"*Particle Animation Counter", PortType::integer);
    system.step(frameTicks);
    system.step(frameTicks);
    // Within a step both parents are born before the first child, so the ids alternate in pairs.
    // The frame counter starts again at 1 in each step, while the animation counter runs on.
    ASSERT_EQ(parents, (std::vector{0, 1, 4, 5}));
    ASSERT_EQ(children, (std::vector{2, 3, 6, 7}));
    EXPECT_EQ(inFrame, (std::vector{1, 2, 1, 2}));
    EXPECT_EQ(inAll, (std::vector{1, 2, 3, 4}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(particles[children[i]].position, particles[parents[i]].position);

    DYN betweenSteps;
    int32_t unwritten = 77;
    // Between steps there is no newborn to show, so the call must leave the caller's variable
    // alone.
    child.node.op.Calculate(1, &unwritten, &child.node, betweenSteps);
    EXPECT_EQ(unwritten, 77);
}

} // namespace
