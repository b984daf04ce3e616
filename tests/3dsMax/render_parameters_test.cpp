/*
 * Checks how a simulator's parameters become the values, flags, channels and ramps of a volume
 * shader. The fixture writes and loads one small frame and builds the three colour and opacity
 * sources once. Each call of copy then starts from the default parameters, applies a case's
 * changes, sets the channel ranges and fills the same shader, which the tests compare with tables
 * of expected results.
 */
#include "3dsMax/ruxo_render_max/prepare/render_parameters.h"

#include "3dsMax/ruxo_render_max/prepare/channel_sources.h"
#include "3dsMax/ruxo_render_max/prepare/frame_setup.h"
#include "tests/3dsMax/binding_fixture.h"
#include "volume/volume_shader.h"

#include <set>

namespace {

using namespace GridChannels;
using standin::ParameterTable;

// Lets a case claim texture maps without making any textures.
struct MappedShader : VolumeShader {
    bool hasTexture(TextureMap map) const override { return maps.contains(map); }
    std::set<TextureMap> maps;
};

class RenderParameters : public test::BindingFixture {
protected:
    /// Every cell of a channel holds the channel's id, except that the temperature runs from 300 to 1800.
    RenderParameters() {
        standin::TuvoFrame frame({2, 3, 4});
        // The grid is two cells wide, so x is 0 or 1 and the temperature takes exactly the two
        // ends of its range.
        frame.addGrid(ChT, [](const Vector& cell) { return 300.0f + 1500.0f * cell.x; });
        for (const int channel : {ChSmoke, ChRed, ChGreen, ChBlue, ChFuel, ChTexU, ChTexV, ChTexW}) {
            frame.addGrid(channel, [=](const Vector&) { return static_cast<float>(channel); });
        }
        writeCache(frame);
        setupFrame(simulator, 0, LoaderMode::render);
        simulator.buildEmissionSource(0);
        simulator.buildColorSource(0);
        simulator.buildOpacitySource(0);
    }

    void copy(const ParameterTable& changes, bool withSources = true) {
        // Going back to the defaults keeps the cases independent. The shader is not reset, so a
        // value that the copy fails to write would show up as a leftover of the case before.
        simulator.values = defaults;
        simulator.set(changes);
        // The ranges depend on which channels the new settings choose, so they are set after the
        // settings and before the copy that uses them.
        for (const auto source : {RampSource::emission, RampSource::diffuse, RampSource::opacity}) {
            setChannelRange(simulator, source, simulator.currentFrame());
        }
        copyRenderParameters(shader, simulator, 0, withSources);
    }

    /// For each of the first seven slots the id of its channel, or 0.
    std::array<int, sampledSlotCount> boundChannels() const {
        std::array<int, sampledSlotCount> ids{};
        for (size_t slot = 0; slot < ids.size(); ++slot) {
            // A slot is recognised by its data pointer, looked up among the loaded frame's
            // channels. An absent slot skips the loop and keeps 0.
            for (int id = 0; id < storedCount && shader.channels[slot].present; ++id) {
                if (simulator.currentFrame()->channels[id].data == shader.channels[slot].data) ids[slot] = id;
            }
        }
        return ids;
    }

    // Initialised before the constructor's body runs, so it holds the parameters as the base
    // fixture left them.
    const ParameterTable defaults = simulator.values;
    MappedShader shader;
};

TEST_F(RenderParameters, ConvertsUnits) {
    using P = VolumeShaderParams;
    struct Case {
        ParameterTable settings;
        float P::*field;
        float expected;
    };
    // Transparency becomes a logarithm times the frame scale of 2. Zero is held at 1e-12, whose
    // logarithm is -27.631, and 7 is cut to 1, which gives 0. With transpmode 1 the value counts
    // as opacity: 0.75 leaves 0.25, whose logarithm is -1.386294. Percentages turn into fractions
    // or ratios, so a gridreduct of 25 gives 100 / 25 = 4.
    const Case cases[] = {
        {{{"hhfactor", 1.0}}, &P::hhFactor, -9.7667e-7f},
        {{{"smoketransp", 0.0}}, &P::smokeExtinction, 2 * -27.631f},
        {{{"smoketransp", 7.0}}, &P::smokeExtinction, 0.0f},
        {{{"smoketransp", 0.75}, {"transpmode", 1.0}}, &P::smokeExtinction, 2 * -1.386294f},
        {{{"stoptransp", 0.25}}, &P::stopTransp, 0.25f},
        {{{"stoptransp", 0.25}, {"transpmode", 1.0}}, &P::stopTransp, 0.75f},
        {{{"skiptransp", 0.25}}, &P::skipTransp, 0.75f},
        {{{"skiptransp", 0.25}, {"transpmode", 1.0}}, &P::skipTransp, 0.25f},
        {{{"gridreduct", 25.0}}, &P::gridReductionInv, 4.0f},
        {{{"rendstep", 30.0}}, &P::rendStep, 0.3f},
        {{{"subred", -1.0}}, &P::subRed, 0.0f},
        {{{"subred", 5.0}}, &P::subRed, 0.999f},
        {{{"bias", 3.0}}, &P::bias, 0.0f},
        {{{"bias", 3.0}, {"usebias", 1.0}}, &P::bias, 3.0f},
        {{{"self_illum_map_min_pow", 0.5}}, &P::selfIllumMapMinPow, 0.5f},
        {{{"self_illum_map_min_pow", 0.5}, {"fire_opacity_mode", 2.0}}, &P::selfIllumMapMinPow, 0.25f},
        {{}, &P::frameSeconds, 0.04f},
    };
    simulator.frameScale = 2.0f;
    // The host counts 4800 ticks a second, so 192 ticks make the 0.04 seconds of the last case.
    scene.frameLength = 192;
    for (const Case& c : cases) {
        copy(c.settings);
        // The tolerance is relative to the expected value, so where 0 is expected the result must
        // be exactly 0.
        EXPECT_NEAR(shader.params.*c.field, c.expected, 1e-4f * std::abs(c.expected))
            << "case " << &c - cases;
    }
    EXPECT_EQ(shader.params.bounces, INT32_MAX);
}

TEST_F(RenderParameters, ChoosesFlagsAndChannels) {
    using enum TextureMap;
    struct Case {
        ParameterTable settings;
        std::set<TextureMap> maps;
        uint32_t flags;
        uint32_t channelMask;
        std::array<int, sampledSlotCount> channels;
    };
    // Flags and masks are compared whole, so a bit too many fails as surely as one too few.
    // Channels stand in slot order: in the second case darg 10, targ 1 and sarg 2 put channels 10,
    // 1 and 2 into the second, third and fourth slots, and the first stays empty.
    const Case cases[] = {
        {{{"earg", 1.0}, {"darg", 5.0}, {"lightcache", 1.0}, {"jitter", 1.0}}, {}, 0x203813, 0x1, {1, 0, 2}},
        {{{"rendMode", 1.0}, {"darg", 10.0}, {"targ", 1.0}, {"sarg", 2.0}, {"lightcache", 2.0}},
         {},
         0x202002,
         0x2,
         {0, 10, 1, 2}},
        {{{"rendMode", 2.0}, {"pmbounces", 1.0}, {"pmprimary", 1.0}, {"invgizmo", 1.0}, {"al_enable", 1.0}},
         {},
         0x5342004,
         0,
         {0, 0, 2}},
        {{{"rendMode", 3.0}, {"earg", 1.0}, {"darg", 2.0}, {"sarg", 1.0}}, {}, 0x20200B, 0x3, {0, 0, 0, 1}},
        {{{"earg", 5.0}, {"darg", 6.0}}, {}, 0x202013, 0x71, {0, 0, 2, 0, 7, 8, 9}},
        {{{"earg", 4.0}, {"darg", 4.0}, {"targ", 4.0}, {"mod_e", 1.0}, {"mod_et", 1.0}},
         {},
         0x202010,
         0,
         {0, 0, 2}},
        {{{"earg", 4.0}, {"darg", 4.0}, {"targ", 4.0}, {"mod_et", 2.0}},
         {emission, diffuse, opacity, surface, fireOpacity},
         0x2027D3,
         0x70,
         {0, 0, 0, 0, 7, 8, 9}},
        {{{"earg", 1.0}, {"sarg", 1.0}, {"mod_e", 1.0}, {"mod_et", 1.0}, {"mod_d", 1.0}, {"mod_t", 1.0}},
         {emission, diffuse, opacity, surface, fireOpacity},
         0x23E011,
         0x1,
         {1, 0, 2, 1}},
        {{{"earg", 1.0}, {"mod_et", 2.0}, {"fire_opacity_mode", 2.0}}, {}, 0x202010, 0, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        shader.maps = c.maps;
        // Only the case with rendMode 3 has this bit, and it is copied without the sources.
        const bool isosurface = c.flags & 0x8;
        copy(c.settings, !isosurface);
        EXPECT_EQ(shader.flags.bits(), c.flags);
        EXPECT_EQ(shader.params.channelMask.bits(), c.channelMask);
        EXPECT_EQ(boundChannels(), c.channels);
        // The coordinate grids are constant, so any position returns their three ids, whatever
        // channels the case chose.
        EXPECT_EQ(shader.getUVW(Vector(1.0f)), Vector(ChTexU, ChTexV, ChTexW));
    }
}

TEST_F(RenderParameters, MapsEachChannelsRangeOntoItsRamp) {
    copy({{"earg", 1.0},
          {"darg", 10.0},
          {"solidbelow", 1.0},
          {"surflevel", 5.0},
          {"simple_color", Point3(1, 2, 3)}});
    const auto& remap = shader.channelRemap;
    EXPECT_NEAR(remap[ChannelSlot::emission].apply(300.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(remap[ChannelSlot::emission].apply(1800.0f), 1.0f, 1e-6f);
    // Every cell has the same fuel value, so the range has no width to divide by; the result must
    // be 0 and not infinite or undefined.
    EXPECT_EQ(remap[ChannelSlot::diffuse].apply(10.0f), 0.0f) << "the fuel has no range";
    EXPECT_EQ(remap[ChannelSlot::opacity].apply(2.0f), 2.0f) << "plain smoke needs no ramp";
    // With solidbelow the value is mirrored at the surface level: 2 * 5 - 4 = 6, so what lay below
    // the level now lies above it.
    EXPECT_EQ(remap[ChannelSlot::surface].apply(4.0f), 6.0f);
    EXPECT_EQ(shader.opacityExtinctionTable, nullptr);
    // With this channel the colour comes from the first entry of the ramp and the simple_color
    // setting is passed over; in the second copy, with darg 5, the setting is used.
    EXPECT_EQ(shader.params.simpleColor, simulator.colorSource[0]);

    copy({{"darg", 5.0}, {"targ", 1.0}, {"simple_color", Point3(1, 2, 3)}});
    EXPECT_EQ(shader.opacityExtinctionTable, simulator.opacitySource);
    // The reference still sees the shader after the second copy: (1050 - 300) / 1500 = 0.5.
    EXPECT_NEAR(remap[ChannelSlot::opacity].apply(1050.0f), 0.5f, 1e-6f);
    EXPECT_EQ(shader.params.simpleColor, Color(1, 2, 3));
}

TEST_F(RenderParameters, WithoutAFrameTheDefaultGridIsEmpty) {
    copy({});
    // Set by hand as a marker. The copy must leave this field alone, while mbmult still gets
    // through without a frame.
    shader.params.inverseGamma = 0.5f;
    simulator.frameLoader.releaseFrames();
    simulator.defaultGridSize = {5, 6, 7};
    copy({{"mbmult", 3.0}});
    EXPECT_EQ(shader.resolution, simulator.defaultGridSize);
    EXPECT_EQ(shader.flags.bits(), 0x202010u);
    EXPECT_EQ(shader.params.inverseGamma, 0.5f);
    EXPECT_EQ(shader.params.mbMult, 3.0f);
    // Copying parameters must not load the released frame again.
    EXPECT_TRUE(library.frames.empty());
}

} // namespace
