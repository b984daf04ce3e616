// One frame, prepared by every pass and looked at in every way.
#include "tests/support/fires.h"
#include "tests/support/held_grids.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "volume/march/atmospheric_ray.h"
#include "volume/passes/transparent_cells.h"

namespace {

// Puts one small fire volume through the passes and the ray code and looks at the numbers that
// come out. A `Frame` holds the scene, `prepare` runs the passes, and `look` sends random lines
// through the grid and gathers colours, opacities and normals in one flat list. One test takes
// that list twice from the same frame, before and after its channels are exchanged for copies from
// `HeldGrids`, and compares them by index. The other puts extreme numbers into the settings, runs
// `prepare` as well, and asks for finite results.
constexpr FireOpacityMode fireModes[] = {FireOpacityMode::smoke, FireOpacityMode::additive,
                                         FireOpacityMode::own};

/// A bonfire in haze that reaches the grid's faces and is coloured by its channels.
struct Frame : test::Volume {
    explicit Frame(FireOpacityMode mode) : test::Volume({7, 6, 5}) {
        test::lightBonfire(*this);
        setFireExtinction(-1.0f);
        // The sine moves this between 0.1 and 0.5, so the opacity is above zero everywhere, at the
        // grid's faces too.
        bind(ChannelSlot::opacity, [](const Vector& p) { return 0.3f + 0.2f * std::sin(p.x + p.y * p.z); });
        // The divisors follow from the grid's size, 7 along x and 6 * 5 = 30 for y * z, so that
        // positions from 0 to that size give colours from 0 to 1.
        bind(ChannelSlot::red, [](const Vector& p) { return p.x / 7; });
        bind(ChannelSlot::blue, [](const Vector& p) { return p.y * p.z / 30; });
        flags.set({ShaderFlag::atmospheric, ShaderFlag::jitter});
        params.fireOpacityMode = mode;
        params.diffuseFromColorChannels = true;
    }

    void prepare() {
        ZorArray<FireLightProps> lights;
        calcDisplacementLevels(false);
        prepareMotionBlur(1);
        calcSelfIllumMap(params.gridReductionInv, 1.0f, 1);
        createAdditionalLights(0, lights, 1);
        markTransparentCells(*this, 1);
        ASSERT_TRUE(lightCache->allocateGridLightCache(*this, resolution));
    }

    /// What each kind of ray finds, on lines that cross the grid from all sides.
    std::vector<Color> look(int lines) {
        // Made anew in each call: the comparison by index needs two calls to draw the same lines.
        test::Random random;
        std::vector<Color> seen;
        for (int line = 0; line < lines; ++line) {
            const Vector middle = random.point(1.0f, 4.0f);
            // The middle lies inside the grid, whose diagonal is about 10.5 (the root of 49 + 36 +
            // 25). A reach of 12 therefore puts both ends outside.
            const Vector reach = normalize(random.point(-1.0f, 1.0f)) * 12.0f;
            lookThroughAtmosphere(middle - reach, middle + reach, seen);
            lookAtPrimitive({middle - reach, reach, 0.0f, 2.0f}, seen);
        }
        return seen;
    }

private:
    static constexpr float time = 0.7f;

    void lookThroughAtmosphere(const Vector& from, const Vector& to, std::vector<Color>& seen) {
        VolumeShader* const volumes[] = {this};
        test::Lamp lamp;
        Color color{}, opacity{};
        for (const int samples : {0, 3}) {
            shadeAtmosphericRay(nullptr, from, to, &color, opacity, lamp, time, volumes, false, 1.0f,
                                samples);
            seen.insert(seen.end(), {color, opacity});
        }
        // The last call has a volume set as left and no colour to write to, so its one result is
        // the opacity.
        lamp.leftVolume = this;
        shadeAtmosphericRay(nullptr, from, to, nullptr, opacity, lamp, time, volumes, false, 1.0f, 0);
        seen.push_back(opacity);
    }

    void lookAtPrimitive(GridRay ray, std::vector<Color>& seen) {
        // Changes the method's own copy of the ray. The segment and the interval search below both
        // start from the clipped ray.
        ray.clipTo(gridBox);
        test::Lamp lamp;
        lamp.rayRandom = 0.6f;
        RaySegment segment = test::startSegment(*this, ray);
        integrateSegment(segment, lamp, time, true);
        seen.push_back(segment.stepColour);

        // Starts at zero, so that a search that leaves the normal alone still yields a defined
        // value to compare.
        Vector normal{};
        findRayInterval(ray, &normal, Crossings::either, params.rendStep, ownSampler, true, time, nullptr);
        seen.insert(seen.end(), {toColor(normal), Color(ray.tMax)});
    }
};

TEST(WholeFrame, LooksTheSameWhenTheImportLibraryHoldsItsGrids) {
    // Declared outside the loops, so that it outlives the frames whose channels come from it.
    const test::HeldGrids library;
    for (const FireOpacityMode mode : fireModes) {
        for (const SamplerKind sampler :
             {SamplerKind::nearest, SamplerKind::trilinear, SamplerKind::bSpline}) {
            Frame frame(mode);
            frame.params.sampler = sampler;
            const std::vector<Color> dense = frame.look(40);
            // Two black pictures would agree as well, so the first colour has to show some light.
            EXPECT_GT(dense[0].minComponent(), 0.0f);

            for (GridChannelProxy<float>& channel : frame.channels) {
                if (channel.present) channel = library.copyOf(channel);
            }
            const std::vector<Color> held = frame.look(40);
            for (size_t i = 0; i < dense.size(); ++i)
                ASSERT_TRUE(test::isNear(held[i], dense[i], 2e-3f)) << "value " << i;
        }
    }
}

/// Every kind of work on a frame whose settings are all plausible but `change`'s.
template <typename Change>
void prepareAndLook(int variant, Change change) {
    // The remainders mix the modes from one run to the next. Variant 9 gets fire mode 9 / 2 % 3 =
    // 1, displacement mode 4 and sampler 0; the sampler's number runs from -2 to 4.
    Frame frame(fireModes[variant / 2 % 3]);
    frame.maps[TextureMap::middleDisplacement] = frame.maps[TextureMap::fineDisplacement] =
        [](const Vector& p) { return Color(0.2f * std::sin(p.x)); };
    frame.velocity = [](const Vector& p) { return Vector(p.y / 4, 1, 0); };
    frame.flags.set(ShaderFlag::lightCache);
    frame.params.displ2d = DisplacementMode(variant % 5);
    frame.params.sampler = SamplerKind(variant % 7 - 2);
    frame.params.gridSelfShadow = frame.params.motionBlurOn = true;
    frame.params.frameSeconds = frame.params.shutterLength = 1.0f;
    // Comes after the plausible values, since it may replace one of them, such as `frameSeconds`,
    // and before `prepare`, so that the passes meet it as well as the rays.
    change(frame.params);
    frame.prepare();
    for (const Color& color : frame.look(3)) EXPECT_TRUE(isFinite(toVector(color))) << "variant " << variant;
}

/// What it finds is a hang, or a report of the sanitizers.
TEST(WholeFrame, SurvivesAnyValueOfAnySetting) {
    using P = VolumeShaderParams;
    int variant = 0;
    // One setting is changed at a time: 16 settings with 6 values make variants 1 to 96, and the
    // loop below adds 97 to 100.
    for (float P::*const setting :
         {&P::surfLevel, &P::smokeExtinction, &P::stopTransp, &P::skipTransp, &P::rendStep, &P::rendShadStep,
          &P::transfExt, &P::transfOwn, &P::borderFade, &P::displMul, &P::frameSeconds, &P::shutterLength,
          &P::shutterCentre, &P::subRed, &P::gridReductionInv, &P::selfIllumMapMinPow}) {
        // 1e30 is finite, but its square is beyond a float's range, so infinities can also arise
        // in the middle of a calculation.
        for (const float value : {0.0f, -1.0f, 1e30f, -1e30f, INFINITY, NAN})
            prepareAndLook(++variant, [&](P& params) { params.*setting = value; });
    }
    // The settings that name a mode or count something are stored as the scene gives them, too.
    for (const int32_t value : {-1, 7, INT32_MIN, INT32_MAX}) {
        prepareAndLook(++variant, [&](P& params) {
            params.fireOpacityMode = FireOpacityMode(value);
            params.noScatter = Scattering(value);
            params.alDecay = LightDecay(value);
            params.channelMask = SampleMask::fromBits(static_cast<uint32_t>(value));
            params.bounces = params.mbSmooth = params.optVolPass = params.volZDepth = value;
        });
    }
}

} // namespace
