/*
 * Checks the force operator mostly by pushing one particle at a time through a small grid with a
 * known flow. `useFlow` gives the operator a simulator with a 5-cell cube, and `push` then resets
 * the system, replaces the particles, takes one step and returns the result. Parameters and fed
 * inputs stay set between pushes within a test, so the order of the checks matters.
 */
#include "tests/thinking_particles/operator_fixture.h"

namespace {

using standin::TuvoFrame;
using test::constant;
using test::frameTicks;
using test::isNear;
using test::Operator;

struct Force : test::OperatorTest {
    const Operator force = add(forceClass);

    Force() { passParticlesTo(force); }

    /// The grid has 5 by 5 by 5 cells.
    void useFlow(const TuvoFrame::Field<Vector>& flow, const Transform& placement = Transform::identity()) {
        TuvoFrame frame({5, 5, 5});
        frame.frameTimeStep = 0.05f;
        if (flow) frame.addVectorGrid(GridChannels::ChVelX, flow);
        force.block().setNode(0, 0, &addSimulator(frame, placement));
    }

    standin::Particle push(const standin::Particle& particle, Ticks step = frameTicks) {
        system.reset();
        particles = {particle};
        system.step(step);
        return particles[0];
    }

    static Vector whirl(const Vector& cell) { return cross({0, 0, 1}, cell - Vector(2)); }
};

TEST_F(Force, GivesTheFlowsVelocityInWorldUnitsPerTick) {
    const Transform placement = Transform::scaling(Vector(2)).then(Transform::rotation({0, 0, 1}, pi / 2));
    // The placement doubles (32, 0, 16) and turns x to y, which gives (0, 64, 32) a second. One
    // frame of 0.05 s covers 3.2 units in y: 0.02 a tick over 160 ticks, 0.04 over 80.
    useFlow(constant(Vector(32, 0, 16)), placement);
    const standin::Particle start = {.position = {-4, 4, 4}, .velocity = Vector(9)};
    EXPECT_TRUE(isNear(push(start).velocity, Vector(0, 0.02f, 0.01f), 1e-7f));
    EXPECT_TRUE(isNear(push(start, 80).velocity, Vector(0, 0.04f, 0.02f), 1e-7f));
    EXPECT_EQ(push(start).alignment, start.alignment);
    force.set(u"ignore_play_speed", 1);
    EXPECT_NEAR(push(start).velocity.z, 32 * 0.03333f / frameTicks, 1e-8f);
}

TEST_F(Force, BlendsByTheSecondWhateverTheStep) {
    useFlow(constant(Vector(0)));
    force.set(u"influence", 50);
    // A step keeps 0.5^(1/30) or 0.5^(1/60) of the velocity, so a whole second keeps half either
    // way.
    for (const Ticks step : {160, 80}) {
        particles = {{.position = Vector(1), .velocity = {1e-4f, 0, 0}}};
        for (Ticks elapsed = 0; elapsed < ticksPerSecond; elapsed += step) system.step(step);
        EXPECT_NEAR(particles[0].velocity.x, 0.5e-4f, 1e-9f);
    }
}

TEST_F(Force, VariesTheInfluenceBySeededDraws) {
    useFlow(constant(Vector(0)));
    force.set(u"influence variation", 50).set(u"seed", 5);
    // Fed inputs take precedence over the parameters: influence 80, and seed 0 rather than 5.
    force.node.feed(u"Influence", 80.0f);
    force.node.feed(u"Seed", 0);
    const float influence = 0.8f * (1 - 0.5f * 0.170828f);
    // Both runs expect 1 - 0.7317 = 0.2683, since the reset in `push` starts the draws afresh.
    for (int run = 0; run < 2; ++run)
        EXPECT_NEAR(push({.velocity = Vector(1)}, ticksPerSecond).velocity.x, 1 - influence, 1e-6f);
}

TEST_F(Force, TurnsWithTheCurlBeforeTheOldAlignment) {
    useFlow(whirl);
    const Transform tilt = Transform::rotation({1, 0, 0}, pi / 2);
    const auto angleAt = [&](const Vector& position, float mass) {
        const Vector x = push({.position = position, .alignment = tilt, .mass = mass}).alignment.axis[0];
        // The curl first turns x towards y and the tilt then takes y to z. In the other order z
        // would stay 0.
        return std::atan2(x.z, x.x);
    };
    EXPECT_NEAR(angleAt(Vector(2), 1), 1 / 3.0f, 1e-5f);
    EXPECT_NEAR(angleAt(Vector(2), 2), 1 / 6.0f, 1e-5f);
    EXPECT_NEAR(angleAt(Vector(0), 1), 1 / 6.0f, 1e-5f) << "a corner has half the neighbours";
    EXPECT_EQ(angleAt(Vector(2), 0), 0);
    // A third divided by this mass is 3.3e39, beyond a float's range, so it must count like mass
    // 0.
    EXPECT_EQ(angleAt(Vector(2), 1e-40f), 0);
    force.set(u"influence", 50);
    // 0.022840 is 1 - 0.5^(1/30), the influence's share in one frame.
    EXPECT_NEAR(angleAt(Vector(2), 1), 0.022840f / 3, 1e-6f);
    force.set(u"rotate", 0);
    EXPECT_EQ(angleAt(Vector(2), 1), 0);
}

TEST_F(Force, CountsTheFacesAsInside) {
    useFlow(constant(Vector(1)));
    for (const bool deletes : {false, true}) {
        force.set(u"delete_outside", deletes);
        for (const float x : {-0.01f, 0.0f, 4.0f, 4.01f, NAN}) {
            // Five cells span 0 to 4, and NaN fails both comparisons, so it counts as outside.
            const bool isInside = x == 0 || x == 4;
            const standin::Particle pushed = push({.position = {x, 1, 1}});
            EXPECT_EQ(pushed.velocity.x > 0, isInside) << x;
            EXPECT_EQ(pushed.isAlive, isInside || !deletes) << x;
        }
    }
}

TEST_F(Force, TakesAMissingVelocityForStillAir) {
    useFlow(nullptr);
    const standin::Particle pushed = push({.position = Vector(2), .velocity = Vector(1)});
    EXPECT_EQ(std::pair(pushed.velocity, pushed.alignment), std::pair(Vector(0), Transform::identity()));
}

TEST_F(Force, DoesNothingWhenOffOrWithoutAParticle) {
    useFlow(constant(Vector(1)));
    INode* simulator = force.block().getNode(0);
    // This one has no particle connected, the next gets none from its input, and the third gets an
    // invalid number.
    add(forceClass, simulator);
    add(forceClass, simulator).node.feedNothing(u"Particle");
    add(forceClass, simulator).node.feed(u"Particle", -5);
    force.node.feed(u"On", 0);
    EXPECT_EQ(push({}).velocity, Vector(0));
    force.node.feedNothing(u"On");
    EXPECT_EQ(push({}).velocity, Vector(0));
}

} // namespace
