/*
 * Checks the path from a grid position to a shaded value: the fast exponential and logarithm,
 * channel sampling with remap and wrap, displacement, motion blur, and the colour and opacity
 * lookups. The fields are simple formulas, so expected numbers can be worked out by hand. Sampling
 * cases build a volume, set channels, maps and parameters, and then sample it. The appearance
 * cases skip sampling and feed a fixed sample to the lookup methods, turning on one source after
 * another.
 */
#include "tests/support/near.h"
#include "tests/support/volumes.h"
#include "volume/fast_math.h"

using test::isNear;

namespace {

// A field equal to x makes a sample report where it was read: 2.5 for a linear read at x = 2.5, 3
// for the nearest cell at 2.7.
float coordinateX(const Vector& p) {
    return p.x;
}

test::ColorField constant(const Color& color) {
    return [color](const Vector&) { return color; };
}

VolumeSample sampleAt(const VolumeShader& shader, const Vector& p, SampleMask mask = SampleFlag::anySlot,
                      float time = 0.0f) {
    VolumeSample sample;
    shader.sampleChannels(p, sample, mask, nullptr, time, ownSampler);
    return sample;
}

TEST(FastMath, StaysWithinItsErrorBounds) {
    // At -80 the result is near 1.8e-35, still a normal float, so a relative error is meaningful
    // over the whole range.
    for (float x = -80.0f; x < 10.0f; x += 0.0137f) {
        const double exact = std::exp(double{x});
        ASSERT_NEAR(fastExp(x) / exact, 1.0, 7e-5) << x;
        // The value sits in one lane among fixed ones, so mixed-up lanes would show as well.
        ASSERT_NEAR(fastExp4({0, x, 0, 0})[1] / exact, 1.0, 1e-6) << x;
        ASSERT_NEAR(fastLog4({1, 1, static_cast<float>(exact), 1})[2], x, 1e-6 * std::max(1.0f, std::abs(x)));
    }
    EXPECT_NEAR(fastExp(-1e-6f), 1.000015f, 1e-6f) << "a faint step lets more than all through";
    // Zero, a negative number and NaN all give 0 here instead of an infinity or NaN. The 1 gives 0
    // because that is its logarithm.
    EXPECT_EQ(fastLog4({0.0f, -1.0f, 1.0f, NAN}), Float4{});
    for (const float x : {NAN, INFINITY, -INFINITY})
        EXPECT_TRUE(std::isfinite(fastExp(x)) && std::isfinite(fastExp4({x})[0]));
}

TEST(Sampling, ReadsRemapsAndWrapsWhatTheMaskAsksFor) {
    test::Volume volume({8, 4, 2}, coordinateX);
    volume.bind(ChannelSlot::emission, coordinateX);
    // The scale comes before the offset: 2.5 * 2 + 1 = 6, where the other order would give 7.
    volume.channelRemap[ChannelSlot::opacity] = {.offset = 1.0f, .scale = 2.0f};

    const VolumeSample sample = sampleAt(volume, {2.5f, 1, 1}, SampleFlag::opacity);
    EXPECT_EQ(sample.values[ChannelSlot::opacity], 6.0f);
    // Emission is bound but not in the mask, so its value stays 0.
    EXPECT_EQ(sample.values[ChannelSlot::emission], 0.0f);
    // Without coordinate channels, uvw is the position over the grid size, such as 2.5 / 8 =
    // 0.3125.
    EXPECT_EQ(sample.uvw, Vector(0.3125f, 0.25f, 0.5f));
    EXPECT_EQ(volume.sampleSlot(ChannelSlot::opacity, {2.5f, 1, 1}, 0.0f, SampleFlag::noRemap), 2.5f);
    // Wrapping along x takes 9 to 9 - 8 = 1. Wrapping along y alone leaves x clamped to the last
    // cell, 7.
    EXPECT_EQ(volume.sampleSlot(ChannelSlot::emission, {9, 1, 1}, 0.0f, SampleFlag::wrapX), 1.0f);
    EXPECT_EQ(volume.sampleSlot(ChannelSlot::emission, {9, 1, 1}, 0.0f, SampleFlag::wrapY), 7.0f);

    // An unknown sampler value reads the nearest cell, so 2.7 gives 3.
    volume.params.sampler = static_cast<SamplerKind>(-7);
    EXPECT_EQ(volume.sampleSlot(ChannelSlot::emission, {2.7f, 1, 1}, 0.0f), 3.0f);
}

TEST(Sampling, WeighsColoursBySmokeAndTakesCoordinatesFromTheirChannels) {
    // At x = 1.5 the reds 1 and 2 carry smoke weights 3 and 1: (3 * 1 + 1 * 2) / 4 = 1.25, where
    // plain interpolation would give 1.5.
    test::Volume volume(Vec3i(4), [](const Vector& p) { return p.x == 1.0f ? 3.0f : 1.0f; });
    volume.bind(ChannelSlot::red, coordinateX);
    volume.bind(ChannelSlot::textureU, [](const Vector& p) { return 10.0f * p.x; });
    volume.bind(ChannelSlot::textureW, test::uniform(7.0f));
    const VolumeSample sample = sampleAt(volume, {1.5f, 1, 1});
    EXPECT_EQ(sample.color(), Color(1.25f, 0, 0));
    // Once a coordinate channel is bound, the axis without one reads 0, not its position 1 / 4.
    // The coordinates are not weighed by smoke.
    EXPECT_EQ(sample.uvw, Vector(15, 0, 7));
}

TEST(Sampling, TakesTheSurfaceAndItsGradientFromAMap) {
    test::Volume volume(Vec3i(8));
    volume.flags.set(ShaderFlag::surfaceFromMap);
    volume.maps[TextureMap::surface] = [](const Vector& p) { return Color(3.0f * p.y, 0, 0); };
    volume.channelRemap[ChannelSlot::surface] = {.offset = 10.0f, .scale = -1.0f};
    // The map's colour (6, 0, 0) averages to 2, and 10 - 2 = 8. The remap applies to a mapped
    // surface even under noRemap.
    EXPECT_FLOAT_EQ(volume.sampleSlot(ChannelSlot::surface, {1, 2, 3}, 0.0f, SampleFlag::noRemap), 8.0f);
    EXPECT_TRUE(isNear(volume.getChannelGradient({1, 2, 3}, nullptr, ChannelSlot::surface, 0.0f),
                       Vector(0, -1, 0), 1e-3f));
}

TEST(Sampling, DifferentiatesSmoothlyOrAcrossTheNearestCellWall) {
    test::Volume volume(Vec3i(8), [](const Vector& p) { return dot(p, {0.1f, -0.2f, 0.3f}); });
    const auto gradientAt = [&](const Vector& p) {
        return volume.getChannelGradient(p, nullptr, ChannelSlot::opacity, 0.0f);
    };
    EXPECT_TRUE(isNear(gradientAt({3.5f, 3.9f, 3.2f}), Vector(0.1f, -0.2f, 0.3f), 1e-3f));
    volume.params.sampler = SamplerKind::nearest;
    // Cell walls lie at half coordinates. The point is on the wall x = 3.5, so only x counts, with
    // half the step between the two cells: 0.1 / 2. In the next case z is nearest, 0.05 away, and
    // gives 0.3 / 2.
    EXPECT_TRUE(isNear(gradientAt({3.5f, 3.9f, 3.2f}), Vector(0.05f, 0, 0), 1e-6f));
    EXPECT_TRUE(isNear(gradientAt({3.2f, 3.9f, 3.45f}), Vector(0, 0, 0.15f), 1e-6f));
}

/// A grid of half-unit cells whose surface rises along x, with a displacement map.
struct Displaced : test::Volume {
    // The fields hold, for each cell in index order, the point of the plane x = 4 straight across
    // from it and the direction outwards. Without them the modes that need a surface point have
    // none to read.
    Displaced(DisplacementMode mode, bool withFields, test::ColorField map) : VolumeOf(Vec3i(8)) {
        bind(ChannelSlot::surface, coordinateX);
        place(Transform::scaling(Vector(0.5f)));
        flags.set(ShaderFlag::displacement);
        params.displ2d = mode;
        params.displMul = 3.0f;
        maps[TextureMap::fineDisplacement] = std::move(map);
        // The surface is the plane x = 4, and outside lies below it.
        for (int64_t i = 0; withFields && i < resolution.cellCount(); ++i) {
            const Vector cell = resolution.cellAt(i).toVector();
            EXPECT_TRUE(displacementOffsets.append({4.0f, cell.y, cell.z}) &&
                        displacementDirections.append({-1, 0, 0}));
        }
    }
};

TEST(Displacement, MovesTheSampleInEveryMode) {
    const struct {
        DisplacementMode mode;
        bool withFields;
        Vector offset;
    } cases[] = {
        {DisplacementMode::alongGradient, false, {0.4f, 0, 0}},
        {DisplacementMode::alongSurfaceNormal, true, {0.8f, 0, 0}},
        {DisplacementMode::vectorAtSurface, true, {0, -1.2f, 0}},
        {DisplacementMode::vectorAtSurface, false, {0.4f, 0, 0}},
        {DisplacementMode::vectorAtSample, true, {0, -0.6f, 0}},
    };
    const Vector p(2.0f, 7.0f, 3.25f);
    for (const auto& [mode, withFields, offset] : cases) {
        const Displaced volume(mode, withFields, [](const Vector& at) { return Color(0, 0.1f * at.x, 0); });
        EXPECT_TRUE(isNear(sampleAt(volume, p).gridPoint, p + offset, 1e-5f)) << static_cast<int>(mode);
        EXPECT_EQ(sampleAt(volume, p, {SampleFlag::surface, SampleFlag::noDisplacement}).gridPoint, p);
        EXPECT_EQ(sampleAt(volume, p, {}).gridPoint, p);
    }

    Displaced flat(DisplacementMode::alongGradient, false, constant(Color(1.0f)));
    // A uniform surface has no gradient and so no direction to move in, whatever the map says.
    flat.bind(ChannelSlot::surface, test::uniform(1.0f));
    EXPECT_EQ(flat.getPointDisplacement(p, 0.0f).amount, 0.0f);
}

TEST(Displacement, TiltsTheGradientAsItTiltsTheSurface) {
    // Each map makes the displaced field x + 0.3 y.
    const Displaced byHeight(DisplacementMode::alongSurfaceNormal, true,
                             [](const Vector& p) { return Color(0.05f * p.y); });
    const Displaced byVector(DisplacementMode::vectorAtSurface, true,
                             [](const Vector& p) { return Color(-0.1f * p.y, 0, 0); });
    for (const Displaced* volume : {&byHeight, &byVector}) {
        const Vector gradient =
            volume->getChannelGradient({2.2f, 3.3f, 3.4f}, nullptr, ChannelSlot::surface, 0.0f);
        EXPECT_TRUE(isNear(gradient, Vector(1.0f, 0.3f, 0.0f), 2e-3f));
    }
}

TEST(MotionBlur, ShiftsSamplesAgainstTheFlowAndStopsAtTheCutter) {
    test::Volume volume(Vec3i(8));
    // -40 per second over 0.1 s is -4 cells a frame. The shutter spans frame times 0 to 0.5, so
    // time 0.5 means a quarter frame and a shift of +1.
    volume.velocity = [](const Vector&) { return Vector(-40, 0, 0); };
    volume.params.motionBlurOn = true;
    volume.params.frameSeconds = 0.1f;
    volume.params.shutterLength = 0.5f;
    volume.params.shutterCentre = 0.25f;
    const auto shiftAt = [&](float time) {
        return sampleAt(volume, Vector(2.0f), SampleFlag::opacity, time).gridPoint.x - 2.0f;
    };
    EXPECT_FLOAT_EQ(shiftAt(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(shiftAt(1.0f), 2.0f);

    ASSERT_TRUE(volume.motionBlurVelocity.allocate(volume.resolution));
    // The prepared grid takes precedence over the velocity, and its offsets are used without a
    // change of sign: 6 * 0.5 = 3.
    std::ranges::fill(volume.motionBlurVelocity.data->cells, Color(6, 0, 0));
    EXPECT_FLOAT_EQ(shiftAt(1.0f), 3.0f);

    test::CubeCutter cutter;
    volume.place(Transform::scaling(Vector(2.0f)));
    // With cells of 2 units, the sample starts at 4 and meets the cutter's face at 7, so it moves
    // (7 - 4) / 2 = 1.5 cells instead of 3.
    cutter.cut(volume, Transform::scaling(Vector(7.0f)));
    EXPECT_NEAR(shiftAt(1.0f), 1.5f, 1e-5f);

    // The shutter now opens at 4.75 frames, a shift of 28.5 cells in an 8-cell grid, and the
    // sample is left where it was.
    volume.params.shutterCentre = 5.0f;
    EXPECT_EQ(shiftAt(0.0f), 0.0f);
}

TEST(Sampling, ReadsTheSelfIlluminationMapOnlyWithinIt) {
    test::Volume volume(Vec3i(8));
    volume.selfIllumRes = Vec3i(4);
    volume.selfIllumScale = 2.0f;
    ASSERT_TRUE(volume.selfIllumMap.allocate(Vec3i(4)));
    // x varies fastest in the cell order, so i % 4 is the map's x and its light runs from 1 to 4.
    for (int i = 0; i < 64; ++i) volume.selfIllumMap.data->cells[i] = Color(1.0f + static_cast<float>(i % 4));
    // Two grid cells share a map cell, so x = 3 reads at 1.5, between 2 and 3. Light is clamped up
    // to one map cell beyond the ends: -1.9 still reads 1, while -2, 8 and NaN read 0.
    const std::pair<float, float> cases[] = {{3.0f, 2.5f}, {-1.9f, 1}, {7.9f, 4},
                                             {-2.0f, 0},   {8.0f, 0},  {NAN, 0}};
    for (const auto& [x, light] : cases)
        EXPECT_NEAR(volume.sampleSelfIllumination({x, 3, 3}).g, light, 1e-5f) << x;
}

class Appearance : public testing::Test {
protected:
    // The maps hold values outside 0 to 1 and a NaN on purpose for the clamping cases. The last
    // three sample values are the colour.
    Appearance() {
        for (const TextureMap map : {TextureMap::emission, TextureMap::diffuse})
            volume.maps[map] = constant({2, -1, NAN});
        for (const TextureMap map : {TextureMap::opacity, TextureMap::fireOpacity})
            volume.maps[map] = constant({0.5f, 0, 2});
        sample.values = {{0.5f, 1.0f, 0.5f, 0.0f, 0.1f, 0.2f, 0.3f}};
    }

    test::Volume volume{Vec3i(2)};
    VolumeSample sample;
};

TEST(Ramps, AreIndexedWithinTheirEnds) {
    // The ramp has 8000 entries, and the value is rounded to the nearest one: 0.00007 * 7999 is
    // about 0.56, which gives 1.
    const std::pair<float, int> cases[] = {{1.0f, 7999}, {-0.5f, 0}, {0.00007f, 1}, {NAN, 0}, {1e30f, 7999}};
    for (const auto& [value, index] : cases) EXPECT_EQ(rampIndex(value), index);
}

TEST_F(Appearance, DiffuseColourComesFromTheFirstSourceThatIsSet) {
    volume.maps[TextureMap::diffuse] = constant({2, 3, 4});
    // Sources are added without removing earlier ones, so each expectation also shows which source
    // outranks the rest. The switch alone gives white, because channelMask does not include the
    // colours yet.
    volume.params.diffuseFromColorChannels = true;
    EXPECT_EQ(volume.getDiffuseColor(sample), Color(1.0f));
    volume.params.channelMask = SampleFlag::colors;
    EXPECT_EQ(volume.getDiffuseColor(sample), sample.color());
    const auto ramp = test::makeRamp([](float value) { return Color(value > 0.9f ? 0.5f : 0.0f); });
    volume.diffuseColorTable = ramp.data();
    volume.flags.set(ShaderFlag::diffuseTimesMap);
    // The ramp replaces the colour channels, and its 0.5 multiplies the map.
    EXPECT_EQ(volume.getDiffuseColor(sample), Color(1, 1.5f, 2));
    volume.flags.set(ShaderFlag::diffuseFromMap);
    EXPECT_EQ(volume.getDiffuseColor(sample), Color(2, 3, 4));
}

TEST_F(Appearance, OpacityComesFromTheDensityItsRampOrAMap) {
    EXPECT_EQ(volume.getOpacity({}, 2.0f), Color{});
    // Without a ramp the density of 0.5 is the opacity itself, whatever the step length.
    EXPECT_TRUE(isNear(volume.getOpacity(sample, 2.0f), Color(0.5f), 1e-4f));
    const auto ramp = test::makeRamp([](float value) { return std::log(1.0f - value); });
    volume.opacityExtinctionTable = ramp.data();
    volume.flags.set(ShaderFlag::opacityTimesMap);
    // The ramp holds log 0.5, so a step of 2 gives 1 - 0.5 * 0.5 = 0.75, which then multiplies the
    // map. The product is not clamped and may exceed 1.
    EXPECT_TRUE(isNear(volume.getOpacity(sample, 2.0f), Color(0.375f, 0, 1.5f), 1e-4f));
    volume.flags.set(ShaderFlag::opacityFromMap);
    // A map alone is an opacity per unit length: 0.5 becomes 0.75 over a step of 2, and 2 counts
    // as 1.
    EXPECT_EQ(volume.getOpacity(sample, 2.0f), Color(0.75f, 0, 1));
}

TEST_F(Appearance, EmissionIsNeverNegative) {
    EXPECT_EQ(volume.getEmissionColor(sample, 1.0f), Color{});
    volume.flags.set(ShaderFlag::emission);
    EXPECT_EQ(volume.getEmissionColor(sample, 1.0f), sample.color());
    volume.flags.set(ShaderFlag::emissionTimesMap);
    // The map's -1 and NaN count as 0, leaving 0.1 * 2 = 0.2 in red.
    EXPECT_EQ(volume.getEmissionColor(sample, 1.0f), Color(0.2f, 0, 0));
    volume.flags.set(ShaderFlag::emissionFromMap);
    volume.params.eMult = 3.0f;
    EXPECT_EQ(volume.getEmissionColor(sample, 1.0f), Color(6, 0, 0));
}

TEST_F(Appearance, FireWithItsOwnOpacityEmitsInProportionToIt) {
    const auto expectFire = [&](bool opaque, const Color& opacity) {
        Color found{};
        EXPECT_EQ(volume.getFireOpacity(sample, 2.0f, found), opaque);
        EXPECT_TRUE(isNear(found, opacity, 1e-4f));
        // The fire colour of 8 is spread over the step of 2, so the emission is 4 times the
        // opacity in each channel.
        EXPECT_TRUE(isNear(volume.getEmissionColor(sample, 2.0f), opacity * 4.0f, 1e-3f));
    };
    volume.setFire(FireOpacityMode::own, test::uniform(0.0f), Color(8.0f));
    EXPECT_EQ(volume.getEmissionColor(sample, 2.0f), sample.color());
    // So faint an extinction counts as no fire: false is returned, and opacity and emission are
    // both zero.
    volume.setFireExtinction(-0.001f);
    expectFire(false, {});
    volume.setFireExtinction(std::log(0.5f));
    expectFire(true, Color(0.5f));
    volume.flags.set(ShaderFlag::fireOpacityTimesMap);
    expectFire(true, {0.25f, 0, 1});
    volume.flags.set(ShaderFlag::fireOpacityFromMap);
    volume.params.etMult = 1.5f;
    // etMult lengthens the step to 2 * 1.5 = 3, so the map's 0.5 becomes 1 - 0.5^3 = 0.875.
    expectFire(true, {0.875f, 0, 1});
}

} // namespace
