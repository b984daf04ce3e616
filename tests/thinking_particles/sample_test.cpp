/*
 * Checks the operator made from sampleClass, which reads the grids of a frame at a fed position.
 * Each test builds a TuvoFrame, puts it in the scene with addSimulator, connects outputs with
 * watch and feeds inputs. Every system.step then appends one value to a watched vector, so at(0)
 * is the first step after connecting and back() the latest.
 */
#include "tests/thinking_particles/operator_fixture.h"

namespace {

using namespace GridChannels;
using standin::TuvoFrame;
using test::constant;
using test::frameTicks;
using test::isNear;
using test::Operator;

using Sample = test::OperatorTest;

/// Linear, so that sampling is exact, and different for each channel.
float ramp(int channel, const Vector& cell) {
    // At the cell g used below the dot product is 1.90625, so a channel reads 2.90625 times its
    // number there. At cell zero it reads just its number.
    return channel + dot(cell, Vector(0.5f, 0.25f, 0.125f)) * channel;
}

TuvoFrame rampFrame() {
    TuvoFrame frame({4, 5, 6});
    // ChSpeed gets a ramp that does not agree with the velocity grid, so the Speed output shows
    // which of the two it was taken from.
    for (const int channel : {ChT, ChSmoke, ChSpeed, ChRed, ChGreen, ChBlue, ChFuel, ChVisc})
        frame.addGrid(channel, [channel](const Vector& cell) { return ramp(channel, cell); });
    frame.addVectorGrid(ChVelX, constant(Vector(30, 0, 0)));
    return frame;
}

TEST_F(Sample, ReadsEachChannelOfAPlacedGrid) {
    TuvoFrame frame = rampFrame();
    frame.transform = Transform::scaling(Vector(2)).then(Transform::translation({1, 2, 3}));
    const Transform placement = Transform::scaling(Vector(4))
                                    .then(Transform::rotation({0, 0, 1}, pi / 2))
                                    .then(Transform::translation({10, 20, 30}));
    const Vector g(2.5f, 0.25f, 4.75f);
    const Operator sample = add(sampleClass, &addSimulator(frame, placement));
    // frame.transform leads to cells, g = 2p + (1, 2, 3), so its inverse gives p = (0.75, -0.875,
    // 0.875), which the placement then takes to the world.
    sample.node.feed(u"Position", placement.transformPoint((g - Vector(1, 2, 3)) / 2));

    const std::pair<const char16_t*, int> scalars[] = {{u"Temperature", ChT},
                                                       {u"Smoke", ChSmoke},
                                                       {u"Fuel", ChFuel},
                                                       {u"Viscosity", ChVisc},
                                                       {u"Speed", ChSpeed}};
    // Keeps pointing at the output watched last, so Speed has to stay at the end of the list for
    // the final check.
    const std::vector<float>* speed = nullptr;
    for (const auto& [output, channel] : scalars) {
        speed = &watch<float>(sample, output);
        system.step(frameTicks);
        EXPECT_NEAR(speed->at(0), ramp(channel, g), 1e-3f) << channel;
    }
    const auto& color = watch<Vector>(sample, u"Color", PortType::color);
    const auto& velocity = watch<Vector>(sample, u"Velocity", PortType::velocity);
    system.step(frameTicks);
    EXPECT_TRUE(isNear(color.at(0), Vector(ramp(ChRed, g), ramp(ChGreen, g), ramp(ChBlue, g)), 1e-3f));
    // The quarter turn of the placement makes the grid's x velocity a y velocity.
    EXPECT_TRUE(isNear(velocity.at(0), Vector(0, 0.0125f, 0), 1e-7f));
    EXPECT_NEAR(speed->back(), 0.0125f, 1e-7f) << "with the velocity connected, the speed is its length";
}

TEST_F(Sample, GivesZeroFromTheLastCellOnAndWhenOff) {
    const Operator sample = add(sampleClass, &addSimulator(rampFrame()));
    const auto& smoke = watch<float>(sample, u"Smoke");
    system.step(frameTicks);
    // Along x the grid has cells 0 to 3. Position 3 already gives 0, position 2 gives 2 + 1 * 2 =
    // 4, and the closing 0 shows that the NAN leaves nothing behind.
    for (const float x : {3.0f, 2.0f, -0.01f, NAN, 0.0f}) {
        sample.node.feed(u"Position", Point3(x, 0, 0));
        system.step(frameTicks);
    }
    sample.node.feed(u"On", 0);
    system.step(frameTicks);
    EXPECT_EQ(smoke, (std::vector<float>{2, 0, 4, 0, 0, 2, 0}));

    DYN dyn;
    float unwritten = 77;
    // Output number 7 is not written at all, not even with a zero.
    sample.node.op.Calculate(7, &unwritten, &sample.node, dyn);
    EXPECT_EQ(unwritten, 77);
}

TEST_F(Sample, GivesZeroForChannelsThatTheFrameLacks) {
    const Operator sample = add(sampleClass, &addSimulator(TuvoFrame({2, 2, 2})));
    const auto& fuel = watch<float>(sample, u"Fuel");
    const auto& color = watch<Vector>(sample, u"Color", PortType::color);
    const auto& velocity = watch<Vector>(sample, u"Velocity", PortType::velocity);
    system.step(frameTicks);
    EXPECT_EQ(std::tuple(fuel.at(0), color.at(0), velocity.at(0)), std::tuple(0.0f, Vector(0), Vector(0)));
}

} // namespace
