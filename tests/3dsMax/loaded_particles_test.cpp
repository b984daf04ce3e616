// Particles go from cache files to pixels through zorvane_ruxo, loaded by name.
#include "cache/frame/frame_data.h"
#include "foundation/os/environment.h"
#include "platform/simulator/particle_rend_data.h"
#include "standin/host/shapes.h"
#include "standin/host/texmaps.h"
#include "standin/renderer/host_plugin/render_progress.h"
#include "standin/simulator/particle_group.h"
#include "tests/support/heap_faults.h"
#include "tests/support/particle_reader.h"
#include "tests/support/random.h"
#include "tests/support/recording_progress.h"
#include "tests/support/staged_render.h"

#include <limits>
#include <set>

namespace {

using enum ParticleMode;
using RuxUtils::Ray;
using standin::ParticleShader;
using standin::Pixel;
using standin::Render;
using standin::TuvoFrame;
using test::isNear;
using test::MemoryParticleReader;
using test::renderRay;

// Runs through the middle of the 16 cells at y = z = 8, where most tests put a particle.
constexpr Ray alongX{{-50, 8, 8}, {1, 0, 0}};
// Makes a traced ray count as a shadow ray, whose result is read from the pixel's transparency and
// not from its alpha.
constexpr standin::RayOptions asShadow{.flags = RuxUtils::RayFlag::shadow};

// Parameters are set as doubles, so a mode has to be converted before it goes into a list for
// set().
double valueOf(ParticleMode mode) {
    return static_cast<double>(mode);
}

/// A frame of 16 cells a side, with one system of particles of size 1.
TuvoFrame frameWith(const std::vector<Vector>& positions, const char* name = "Foam") {
    TuvoFrame frame(Vec3i(16));
    frame.addSystem(name)
        .setVectors(ParticleChannels::position, positions)
        .setScalars(ParticleChannels::size, std::vector(positions.size(), 1.0f));
    return frame;
}

// Hands out a copy of its particles for each new reader. A test can therefore replace `system`
// between two renders, and the next reader delivers the new ones.
struct MemorySource : standin::ParticleSource {
    explicit MemorySource(MemoryParticleReader system) : system(std::move(system)) {}
    std::unique_ptr<ParticleSystemReader> newReader() override {
        return std::make_unique<MemoryParticleReader>(system);
    }
    MemoryParticleReader system;
};

// Keeps the texts of messages sent to the renderer and drops their number, so that tests can count
// them and compare their wording.
struct Notifications : RuxUtils::MessageSink {
    void notify(int32_t, const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

/// A progress window whose user cancels the pass with `title` in its text.
struct CancellingWindow : test::RecordingProgress {
    explicit CancellingWindow(std::string title) : title(std::move(title)) {}
    // Asks for a cancel only while the latest text contains the title. Passes that run before the
    // wanted one therefore finish, and with no text yet nothing is cancelled.
    int getAbort() override { return !texts.empty() && texts.back().find(title) != std::string::npos; }
    std::string title;
};

class LoadedParticles : public test::StagedRender {
protected:
    // The setup is handed on so that derived fixtures can ask for more threads or for a channel.
    explicit LoadedParticles(const standin::RenderSetup& setup = {}) : StagedRender(setup) {
        // Every further job would add as many allocations to refuse, and no other path.
        os::setEnvironment("RUXO_NUM_THREADS", "2");
        // A pixel is 0.5 wide at the middle of the frame.
        renderer.camera = standin::cameraLookingAt(alongX.origin, {8, 8, 8}, 1.0f, 116, 116);
        renderer.world.horizon = 200.0f;
        // The renderer keeps the address of a member of this fixture, which is fully built before
        // the constructor's body runs.
        renderer.sequence.messages = &notifications;
    }

    /// The simulator itself stays out of the picture.
    ParticleShader& addParticles(const TuvoFrame& frame, ParticleMode mode) {
        // Writes the frame to a cache first, so the particles travel through the file as they
        // would in a scene. The frame needs at least one system, whose name selects what the
        // shader reads.
        simulator = &stage.addSimulator(test::writeCache(frame));
        simulator->node.hidden = true;
        ParticleShader& particles = stage.addParticles(*simulator, {frame.systems.at(0).name});
        // An index of 2 gives each wall a reflectance of ((2 - 1) / (2 + 1))^2 = 1/9. That is
        // where the 8/9 in the expected values comes from.
        particles.set({{"mode", valueOf(mode)}, {"geommode", GetParam()}, {"ri", 2.0}, {"hlmult", 0.0}});
        // A lone point has no box otherwise.
        particles.set({{"ptSizeExtra", 1.0}});
        return particles;
    }

    /// Its reader takes nothing from the renderer's heap.
    ParticleShader& addCloud(ParticleMode mode) {
        // Forty close particles, doubled in count and then optimized for congestion, so that each
        // of the passes which the tests cancel or starve of memory has something to do.
        const MemoryParticleReader system(test::Random().points(40, 6.0f, 10.0f), 0.7f);
        ParticleShader& particles = stage.particleShaders.emplace_back(library, stage.scene, u"Cloud");
        particles.addSystem(stage.scene.addNode(u"System", &stage.scene.make<MemorySource>(system)));
        particles.set(
            {{"mode", valueOf(mode)}, {"geommode", GetParam()}, {"cntmul", 2.0}, {"optimize", 1.0}});
        return particles;
    }

    /// Makes the simulator a liquid that shows nothing itself.
    void linkLiquid(ParticleShader& particles) {
        // Needs addParticles to have been called, since `simulator` is null until then and
        // addCloud does not set it.
        simulator->node.hidden = false;
        simulator->set({{"rendMode", test::asPrimitive}});
        particles.set({{"useliquid", 1.0}, {"liquid", std::vector<INode*>{&simulator->node}}});
    }

    static std::vector<Vector> positionsOf(ParticleShader& particles) {
        const IZorvaneParticleRendData& data = *particles.shader->getParticleRendData();
        // The buffer is sized by the count before the channel is copied into it. Without particles
        // the result is an empty vector.
        std::vector<Vector> positions(static_cast<size_t>(data.getParticleCount()));
        data.getChannel("positions", positions.data());
        return positions;
    }

    // True when a failed or cancelled preparation has dropped everything: the particles offered to
    // others, the raw positions, the fog and the reader.
    static bool holdsNothing(ParticleShader& particles) {
        const ParticleShaderCommon& core = particles.shader->getParticleShaderCommon();
        return positionsOf(particles).empty() && core.rawPositions.empty() && !core.fogDensity.present &&
               !particles.reader;
    }

    // Set by addParticles to the simulator it made last; null before that.
    standin::StagedSimulator* simulator = nullptr;
    Notifications notifications;
};
INSTANTIATE_TEST_SUITE_P(, LoadedParticles, test::bothRoads, test::roadName);

// The spheres have a radius of 1, so their walls lie at x = 6.5, 7.5, 8.5 and 9.5. Merged they
// count as three walls, 1 - (8/9)^3 = 0.298, and as bubbles as two, 0.210. Two points of opacity
// 0.5 give 1 - 0.5^2 = 0.75.
TEST_P(LoadedParticles, EveryModeHasItsClosedFormOpacity) {
    ParticleShader& particles = addParticles(frameWith({{7.5f, 8, 8}, {8.5f, 8, 8}}), spheres);
    particles.set({{"bounces", -2.0}, {"ptSize", 0.5}});
    const auto behindWalls = [](int walls) { return 1 - std::pow(8 / 9.0f, static_cast<float>(walls)); };
    const std::pair<ParticleMode, float> cases[] = {
        {mergedSpheres, behindWalls(3)}, {bubbles, behindWalls(2)}, {points, 0.75f}};
    for (const auto& [mode, opacity] : cases) {
        particles.set({{"mode", valueOf(mode)}});
        EXPECT_TRUE(isNear(renderRay(stage, alongX).alpha, Color(opacity), 1e-5f)) << valueOf(mode);
    }
    // With a radius of 0.4 the spheres no longer touch, so the ray crosses four walls and the
    // opacity is 1 - (8/9)^4 = 0.376.
    particles.set({{"mode", valueOf(spheres)}, {"szmul", 0.4}});
    EXPECT_TRUE(isNear(renderRay(stage, alongX).alpha, Color(behindWalls(4)), 1e-5f));
    // One unit above the centres the ray passes clear of the smaller spheres.
    EXPECT_EQ(renderRay(stage, {{-50, 8, 9}, {1, 0, 0}}).alpha, Color{});
}

// The outer two particles lie more than 8 units from the ray, so with a radius of 3 they do not
// take part in what it sees.
TEST_P(LoadedParticles, AFogParticleIsALitShell) {
    ParticleShader& particles = addParticles(frameWith({{2, 2, 2}, {8, 8, 8}, {14, 14, 14}}), fog);
    particles.set({{"szmul", 3.0}, {"fogres", 0.5}, {"fogmult", 0.1}, {"fogmult_legacy", 2.0}});
    renderer.world.lamps = {standin::Lamp::directional({-1, 0, 0}, Color(1.0f))};
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    // The ray crosses the shell twice. It is one cell thick, but up to half of its far side is cut away.
    const float shellDepth = 0.2f * 36 / 37;
    const Pixel seen = renderer.trace(alongX);
    // The logarithm turns opacity back into depth. One crossing counts 0.2 * 36 / 37 = 0.195,
    // where 0.2 is the product of the two multipliers, and the sum of the two crossings must lie
    // between 1.5 and 2 times that.
    EXPECT_NEAR(-std::log(1 - seen.alpha.r), 1.75f * shellDepth, 0.25f * shellDepth);
    EXPECT_GT(seen.color.r, 0.1f * seen.alpha.r);
}

// A sphere's two walls have an opacity of 1 - (8/9)^2 = 17/81. With the light dimmed by 8/9, red
// comes to about 0.187. A point gives 0.5 of the colour in full light.
TEST_P(LoadedParticles, TheyAreLitAndCastShadows) {
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), spheres);
    particles.set({{"color", Point3(1, 0.5f, 0)}});
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    // The light at a sphere's centre has crossed one wall.
    const std::tuple<ParticleMode, float, float> cases[] = {{spheres, 17 / 81.0f, 8 / 9.0f},
                                                            {points, 0.5f, 1.0f}};
    // The cache may not change these values, so both settings are held to the same numbers.
    for (const double cached : {0.0, 1.0}) {
        for (const auto& [mode, opacity, light] : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << valueOf(mode) << ", cached " << cached);
            particles.set({{"mode", valueOf(mode)}, {"lightcache", cached}});
            EXPECT_TRUE(isNear(renderRay(stage, alongX).color, Color(1, 0.5f, 0) * opacity * light, 1e-4f));
            // Starts below the particle and goes up towards the lamp. The light let through must
            // be exactly what the opacity leaves, 64/81 for a sphere.
            const Pixel shadow = renderRay(stage, {{8, 8, 0}, {0, 0, 1}}, asShadow);
            EXPECT_TRUE(isNear(shadow.transparency, Color(1 - opacity), 1e-5f));
        }
    }
}

TEST_P(LoadedParticles, ABubbleMirrorsAndRefractsTheScene) {
    // Many bounces and a very small least weight let the ray be followed until almost nothing of
    // the series is lost.
    addParticles(frameWith({{8, 8, 8}}), bubbles).set({{"bounces", 8.0}, {"minw", 1e-5}});
    // Rays that go on are red and rays that turn back are green, so the two components measure
    // what is transmitted and what is reflected.
    renderer.world.background = [](const Vector& way) { return way.x > 0 ? Color(1, 0, 0) : Color(0, 1, 0); };
    // Of light that bounces to and fro between two walls, (1 - R) / (1 + R) gets through.
    EXPECT_TRUE(isNear(renderRay(stage, alongX).color, Color(0.8f, 0.2f, 0), 2e-3f));
}

TEST_P(LoadedParticles, AnIndexThatCannotRefractLeavesTheWallsClear) {
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), spheres);
    particles.set({{"bounces", 8.0}, {"minw", 1e-5}});
    renderer.world.background = [](const Vector& way) { return way.x > 0 ? Color(1, 0, 0) : Color(0, 1, 0); };
    // A wall between equal media reflects nothing and lets the ray on unbent. A bubble's refracted ray
    // takes the place of the straight one.
    const double unusable[] = {0.0, -1.0, -2.0, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (const ParticleMode mode : {spheres, bubbles}) {
        for (const double index : unusable) {
            SCOPED_TRACE(testing::Message() << "mode " << valueOf(mode) << ", ri " << index);
            particles.set({{"mode", valueOf(mode)}, {"ri", index}});
            const Pixel seen = renderRay(stage, alongX);
            EXPECT_EQ(seen.color, Color(1, 0, 0));
            // Spheres leave the straight ray visible behind them and are fully clear. A bubble
            // reports itself opaque and shows the same red through its own ray.
            EXPECT_EQ(seen.alpha, mode == spheres ? Color{} : Color(1.0f));
        }
    }
    // One warning for each index in each of the two modes: 2 * 5 = 10.
    EXPECT_EQ(log.timesLogged("cannot be used as a refractive index"), 2 * std::ssize(unusable));
}

// Follows one particle through all that moves it. From (8, 4, 0) in cells it goes to (4, 2, 0) by
// the grid, to (104, 2, 0) by the node, to (104, 4, 0) by the displacement, which adds its own y,
// and to (104, 4, 1) by the vertical offset.
TEST_P(LoadedParticles, TheReaderFollowsTheFrameAndTheNode) {
    TuvoFrame frame = frameWith({{8, 4, 0}});
    frame.transform = Transform::scaling(Vector(2.0f));
    frame.systems[0].setScalars(ParticleChannels::age, {2.5f * frame.frameTimeStep});
    ParticleShader& particles = addParticles(frame, spheres);
    particles.set({{"szmul_pa", 1.0}, {"szadd", 0.25}, {"vertoffs", 1.0}});
    particles.sizeByAge = {1, 2, 3, 4};
    particles.displacementOn = true;
    particles.displacement = [](const Vector& point) { return Vector(0, point.y, 0); };
    simulator->node.setTransform(0, Transform::translation({100, 0, 0}));

    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    EXPECT_EQ(positionsOf(particles), (std::vector<Vector>{{104, 4, 1}}));
    float radius = 0.0f;
    ASSERT_TRUE(particles.shader->getParticleRendData()->getChannel("radii", &radius));
    // One cell is 0.5 wide in the world, so size 1 becomes 0.5. An age of 2.5 frames picks the
    // third entry, 3, and the fixed addition of 0.25 follows: 1.75 in all.
    EXPECT_FLOAT_EQ(radius, 0.5f * 3 + 0.25f);

    // There is no cache file for frame 1. The particles of frame 0 must be gone, and the empty
    // system is mentioned once.
    ASSERT_TRUE(render.beginFrame(1));
    EXPECT_TRUE(positionsOf(particles).empty());
    EXPECT_EQ(log.timesLogged("Skipping empty particle system Foam"), 1);
}

// The particle moves 4 units in a frame, doubled to 8 by the multiplier. The shutter covers one
// frame of 160 ticks, so at time 0.75 it has gone 6 units and stands at y = 14.
TEST_P(LoadedParticles, TheyMoveOverTheShutter) {
    TuvoFrame frame = frameWith({{8, 8, 8}});
    frame.systems[0].setVectors(ParticleChannels::velocity, {Vector(0, 4, 0) / frame.frameTimeStep});
    ParticleShader& particles = addParticles(frame, spheres);
    particles.set({{"velmult", 2.0}});
    stage.installed.nodeShutters[&particles.node] = {0, 160};
    const auto isSeenAt = [&](float y, float time) {
        return renderRay(stage, {{-50, y, 8}, {1, 0, 0}}, {.time = time}).alpha.r > 0;
    };
    // Until the blur is switched on the particle rests at y = 8 whatever the time of the ray.
    EXPECT_TRUE(isSeenAt(8, 0.75f));

    renderer.sequence.settings.motionBlur.on = true;
    EXPECT_TRUE(isSeenAt(14, 0.75f));
    EXPECT_FALSE(isSeenAt(8, 0.75f));
    // This value switches the blur off for these particles, although the renderer's own is still
    // on.
    particles.set({{"moblur", 2.0}});
    EXPECT_TRUE(isSeenAt(8, 0.75f));

    // Without the renderer's blur each ray draws its own time, and a quarter of them meet the sphere.
    renderer.sequence.settings.motionBlur.on = false;
    particles.set({{"moblur", 1.0}});
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    int hits = 0;
    for (uint32_t sample = 0; sample < 400; ++sample)
        hits += renderer.trace({{-50, 12, 8}, {1, 0, 0}}, {.sampleIndex = sample}).alpha.r > 0;
    // A sphere of radius 1 covers y = 12 while its centre goes from 11 to 13, which is 2 of the 8
    // units it travels: about 100 of 400 rays.
    EXPECT_NEAR(hits, 100, 30);
}

// The liquid fills x below 4. The sphere at 1 lies wholly inside and is dropped, the one at 4
// loses its near wall and the one at 12 stays whole. Three walls are left of four.
TEST_P(LoadedParticles, ASphereBehindADroppedWallStaysVisibleAndTheLiquidIsGivenBack) {
    // The first sphere's near wall lies in the liquid, and its centre outside.
    TuvoFrame frame = frameWith({{4, 8, 8}, {1, 8, 8}, {12, 8, 8}});
    frame.addGrid(GridChannels::ChT, [](const Vector& cell) { return cell.x < 4 ? 1.0f : 0.0f; });
    ParticleShader& particles = addParticles(frame, spheres);
    linkLiquid(particles);
    particles.set({{"subgroup", 2.0}, {"nolqshadows", 1.0}});
    {
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        EXPECT_EQ(positionsOf(particles).size(), 2u);
        EXPECT_NEAR(renderer.trace(alongX).alpha.r, 1 - std::pow(8 / 9.0f, 3.0f), 1e-5f);
        const VolumeShader& shader = *particles.shader->getVolumeShader();
        // The particles take no shadow from the liquid, but they still shade themselves.
        EXPECT_TRUE(shader.isShadowExcluded(simulator->shaders[0]->getVolumeShader()));
        EXPECT_FALSE(shader.isShadowExcluded(&shader));

        // Preparing again must release the liquid's frame for each time it takes it. Otherwise the
        // count would grow with each round.
        const int32_t references = simulator->currentFrame()->refCount;
        for (int again = 0; again < 10; ++again) particles.shader->prepareFrame(0);
        EXPECT_EQ(simulator->currentFrame()->refCount, references);

        // Without the link the next preparation gives one reference back, and the sphere inside
        // the liquid returns to the list.
        particles.set({{"useliquid", 0.0}, {"subgroup", 0.0}});
        particles.shader->prepareFrame(0);
        EXPECT_EQ(simulator->currentFrame()->refCount, references - 1);
        EXPECT_EQ(positionsOf(particles).size(), 3u);
    }
    // After the render a single reference is left.
    EXPECT_EQ(simulator->currentFrame()->refCount, 1);
}

TEST_P(LoadedParticles, AMapColoursThemInTheWorld) {
    // The map computes its colour from where it is asked, so the picture tells which coordinates
    // it was given.
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), points);
    auto& map = stage.scene.make<standin::ProceduralMap>(
        [](ShadeContext& context) { return Color(context.P().x / 8, context.V().y / 16, 0); });
    // An opacity above 1 acts as full opacity: the expected colours below are not scaled up.
    particles.set({{"usecolormap", 1.0}, {"colormap", &map}, {"ptAlpha", 7.0}});
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    // Red is P().x / 8 and green V().y / 16. The result 1 and 0.5 requires both coordinates to be
    // 8, the particle's place in the world.
    EXPECT_TRUE(isNear(renderRay(stage, alongX).color, Color(1, 0.5f, 0), 1e-4f));

    particles.set({{"usecolormap", 0.0}});
    EXPECT_TRUE(isNear(renderRay(stage, alongX).color, Color(1.0f), 1e-4f));
    EXPECT_EQ(particles.shader->getVolumeShader()->SampleTexture(TextureMap{2}, {}, {}).alpha, 1.0f);
}

// Puts a sound particle at x = 4 and a damaged one beside it, and expects the picture of the sound
// one to stay as it was.
TEST_P(LoadedParticles, ADamagedParticleSpoilsNoOther) {
    struct Damage {
        const char* name;
        Vector position;
        float speed;
    };
    const Damage damages[] = {{"far away", {3e25f, 8, 8}, 0.0f},
                              {"far aside", {8, 1e12f, 8}, 0.0f},
                              {"too fast", {8, 12, 8}, 1e25f},
                              {"infinitely fast", {8, 8, 8}, INFINITY},
                              {"of no speed", {8, 8, 8}, NAN}};
    ParticleShader& particles = stage.particleShaders.emplace_back(library, stage.scene, u"Pair");
    auto& source = stage.scene.make<MemorySource>(MemoryParticleReader());
    particles.addSystem(stage.scene.addNode(u"System", &source));
    particles.set({{"geommode", GetParam()}, {"mblimit", 4.0}, {"ptSizeExtra", 1.0}, {"moblur", 1.0}});
    stage.installed.nodeShutters[&particles.node] = {0, 160};
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    // Replaces both particles at once; the first rests at (4, 8, 8). The source copies them for
    // the next reader, so a new render sees the change.
    const auto see = [&](const Vector& position, float speed) {
        source.system = MemoryParticleReader({{4, 8, 8}, position});
        source.system.velocities = {{}, {0, speed, 0}};
        return renderRay(stage, alongX);
    };

    for (const ParticleMode mode : {spheres, mergedSpheres, bubbles, points}) {
        particles.set({{"mode", valueOf(mode)}});
        for (const auto& [name, position, speed] : damages) {
            SCOPED_TRACE(testing::Message() << "mode " << valueOf(mode) << ", " << name);
            // The reference depends on the damage. A particle without a usable speed must look as
            // if it stood still on the ray, while one that is too far or too fast must look like
            // one at y = 12, off the ray.
            const Pixel sound = see(position == Vector(8, 8, 8) ? position : Vector(8, 12, 8), 0.0f);
            const Pixel seen = see(position, speed);
            EXPECT_TRUE(isNear(seen.alpha, sound.alpha, 1e-5f));
            EXPECT_TRUE(isNear(seen.color, sound.color, 1e-4f));
        }
    }
}

TEST_P(LoadedParticles, AMapColorsTheFog) {
    ParticleShader& particles = addParticles(frameWith({{2, 2, 2}, {8, 8, 8}, {14, 14, 14}}), fog);
    particles.set({{"szmul", 3.0}, {"fogres", 0.5}, {"fogmult", 0.1}});
    renderer.world.lamps = {standin::Lamp::directional({-1, 0, 0}, Color(1.0f))};
    // The fog without a map is the measure: the map's colour must multiply it component by
    // component.
    const Color white = renderRay(stage, alongX).color;
    // Black times any colour is black, so the comparison needs fog that is visibly lit.
    ASSERT_GT(white.r, 0.01f);

    auto& map = stage.scene.make<standin::ProceduralMap>([](ShadeContext&) { return Color(1, 0.5f, 0); });
    particles.set({{"usecolormap", 1.0}, {"colormap", &map}});
    EXPECT_TRUE(isNear(renderRay(stage, alongX).color, white * Color(1, 0.5f, 0), 1e-5f));
}

TEST_P(LoadedParticles, ARayForCausticsSeesThemOnlyIfTheyReceiveCaustics) {
    constexpr standin::RayOptions forCaustics{
        .flags = {RuxUtils::RayFlag::camera, RuxUtils::RayFlag::caustics}};
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), spheres);
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    // Generating caustics is switched off throughout, so the result depends on receiving them
    // alone.
    particles.node.setUserPropInt(u"Ruxo_Caustics_Generate", 0);
    for (const ParticleMode mode : {spheres, points}) {
        particles.set({{"mode", valueOf(mode)}});
        for (const bool receives : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << valueOf(mode) << ", receives " << receives);
            particles.node.setUserPropInt(u"Ruxo_Caustics_Receive", receives);
            const Pixel seen = renderRay(stage, alongX, forCaustics);
            // The particles block the ray in either case. A sphere's 17/81 is 0.2099, just above
            // this limit, and a point has 0.5.
            EXPECT_GT(seen.alpha.r, 0.2f);
            EXPECT_EQ(seen.color.r > 0.0f, receives);
        }
    }
}

TEST_P(LoadedParticles, TheCutterAndTheGlassArePlacedForEveryFrame) {
    ParticleShader& particles = addParticles(frameWith({{4, 8, 8}, {12, 8, 8}}), points);
    auto& box = stage.scene.make<TriObject>();
    // Moved by (4, 8, 8), the box spans x from 0 to 8. It holds the first point and leaves the
    // second outside.
    standin::makeBox(box.mesh, {Vector(-4.0f), {4, 5, 6}});
    INode& mesh = stage.scene.addNode(u"Box", &box, Transform::translation({4, 8, 8}));
    particles.set(
        {{"usegizmo", 1.0}, {"gizmo", std::vector{&mesh}}, {"useglass", 1.0}, {"glass", std::vector{&mesh}}});
    const ParticleShaderCommon& core = particles.shader->getParticleShaderCommon();
    // The second round repeats the first on the same shader, so a placement that added up from
    // frame to frame would show.
    for (int frame = 0; frame < 2; ++frame) {
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        // Only the atmosphere is cut.
        EXPECT_EQ(renderer.trace(alongX).alpha.r, GetParam() == test::asAtmosphere ? 0.5f : 0.75f);
        ASSERT_NE(core.glassMesh, nullptr);
        // This transform leads from the world into the mesh, so its offset is the inverse of the
        // node's translation.
        EXPECT_EQ(core.glassTransforms[1].offset, Vector(-4, -8, -8));
    }
    // The pointer must be cleared by the next render, not kept from the last one that used a
    // glass.
    particles.set({{"useglass", 0.0}});
    renderRay(stage, alongX);
    EXPECT_EQ(core.glassMesh, nullptr);
}

TEST_P(LoadedParticles, WarningsNameWhatIsMissingUnlessMuted) {
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}, "Sea Foam"), points);
    // Both settings need a channel that the frame does not have: velocity for the blur and age for
    // the size.
    particles.set({{"moblur", 1.0}, {"szmul_pa", 1.0}});
    renderRay(stage, alongX);
    EXPECT_EQ(log.timesLogged("Particles: There is no Particle Velocity in the particle system:"), 1);
    EXPECT_EQ(log.timesLogged("There is no Particle Age in the particle system: Sea Foam."), 1);
    EXPECT_EQ(log.timesLogged("Rendering foam with no Liquid"), GetParam() == test::asAtmosphere);

    particles.mutes.setCount(particles.mutesId, 1);
    // Sets bit 3 alone, which mutes the warning about velocity. The other warnings must not carry
    // the prefix, so exactly one line is muted.
    particles.mutes.setInt(particles.mutesId, 0, 1 << 3, 0);
    renderRay(stage, alongX);
    EXPECT_EQ(log.timesLogged("(Muted): Particles: There is no Particle Velocity"), 1);
    EXPECT_EQ(log.timesLogged("(Muted)"), 1);
}

TEST_P(LoadedParticles, DisplacedMistWarnsOfItsMemory) {
    TuvoFrame frame = frameWith({{8, 8, 8}}, "Mist");
    frame.addGrid(GridChannels::ChT, [](const Vector&) { return 0.0f; });
    ParticleShader& particles = addParticles(frame, points);
    linkLiquid(particles);
    // The log counts over both rounds, so the case without displacement must come first: 0 lines,
    // then 1.
    for (const bool displaced : {false, true}) {
        particles.displacementOn = displaced;
        renderRay(stage, alongX);
        EXPECT_EQ(log.timesLogged("will consume additional memory for the displacement"), displaced);
    }
}

TEST_P(LoadedParticles, NothingIsBuiltWhileASwitchIsOff) {
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), points);
    // Each switch is put back before the next is turned off, so each one is shown to be enough by
    // itself.
    for (bool* on : {&particles.prepareEnabled, &particles.buildEnabled, &particles.node.renderable}) {
        *on = false;
        EXPECT_EQ(renderRay(stage, alongX).alpha, Color{});
        *on = true;
    }
    particles.recordFlags = ParticleRecordFlag::suspended;
    EXPECT_EQ(renderRay(stage, alongX).alpha, Color{});
    particles.recordFlags = {};

    library.globals.skipOptionalPasses = true;
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    // The particles are collected in this state, yet nothing is built from them that a ray could
    // hit.
    EXPECT_EQ(positionsOf(particles).size(), 1u);
    EXPECT_EQ(renderer.trace(alongX).alpha, Color{});
}

// The call is given time 0 after frame 1 was prepared. The position comes from the file of frame
// 1, so the prepared time wins.
TEST_P(LoadedParticles, TheExportBuildsAnewForThePreparedTime) {
    ParticleShader& particles = addParticles(frameWith({{8, 8, 8}}), points);
    test::writeCache(frameWith({{1, 2, 3}}), 1);
    const ParamId cameraType = stage.installed.hostObject.params.addInt(u"camera_type", 0);
    Render render(stage);
    ASSERT_TRUE(render.beginFrame(1));
    for (const int type : {5, 6}) {
        stage.installed.hostObject.params.setInt(cameraType, 0, type);
        library.atmosParticleBuildPerFrameData(&particles, 0);
        EXPECT_EQ(positionsOf(particles), (std::vector<Vector>{{1, 2, 3}}));
        // Type 5 turns the depth mode on. Type 6 must turn it off again, which also shows that the
        // value is worked out anew on each call.
        EXPECT_EQ(particles.shader->getParticleShaderCommon().depthMode, type == 5);
    }
}

// The first frame begins without velocities. Building its tree asks for them, so a further build
// keeps them in the data, and the next preparation starts again without.
TEST_P(LoadedParticles, OnlyThePreparationForgetsTheVelocities) {
    TuvoFrame frame = frameWith({{8, 8, 8}});
    frame.systems[0].setVectors(ParticleChannels::velocity, {Vector(0, 4, 0)});
    ParticleShader& particles = addParticles(frame, spheres);
    const IZorvaneParticleRendData& data = *particles.shader->getParticleRendData();
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    EXPECT_FALSE(data.hasChannel("velocities"));
    // The tree of the last build asked for them.
    library.atmosParticleBuildPerFrameData(&particles, 0);
    EXPECT_TRUE(data.hasChannel("velocities"));
    particles.shader->prepareFrame(0);
    EXPECT_FALSE(data.hasChannel("velocities"));
}

TEST_P(LoadedParticles, ACancelledPassAbortsTheRenderAndLeavesNothingBehind) {
    // Each pass is paired with a mode in which it runs, and the title is the text that its
    // progress window shows.
    const std::pair<ParticleMode, const char*> passes[] = {
        {spheres, "Cloud: Collecting Particles"},
        {spheres, "Cloud: Multiplying particle count"},
        {points, "Cloud: Transferring Multiplied Particles"},
        {bubbles, "Cloud: Optimizing Particle Congestion"},
        {spheres, "Cloud: Building Tree"},
        {points, "Cloud: Building Tree"},
        {fog, "Building Fog"}};
    ParticleShader& particles = addCloud(spheres);
    // A reference to the shader's own slot, so that the window can be exchanged while a Render is
    // alive.
    std::unique_ptr<RuxUtils::ProgressCallback>& window = particles.shader->getRenderData().progressWindow;
    for (const auto& [mode, title] : passes) {
        SCOPED_TRACE(title);
        particles.set({{"mode", valueOf(mode)}});
        const Pixel fresh = renderRay(stage, alongX);

        Render render(stage);
        // Set after the Render is made and before the frame begins, so the passes find this window
        // and not another.
        window = std::make_unique<CancellingWindow>(title);
        EXPECT_FALSE(render.beginFrame());
        EXPECT_TRUE(holdsNothing(particles));
        // A cancel is the user's wish, so it is not reported as an error.
        EXPECT_TRUE(notifications.texts.empty());

        window.reset();
        // The abort stays in force for the render until it is taken back. Without this line the
        // next frame would fail as well.
        standin::renderProgress().setAbort(0);
        ASSERT_TRUE(render.beginFrame());
        // The same Render must recover completely: the pixel is equal to the one seen before the
        // cancel.
        EXPECT_EQ(renderer.trace(alongX), fresh);
    }
}

TEST_P(LoadedParticles, RunningOutOfMemoryIsReportedAndLeavesNothingBehind) {
    ParticleShader& particles = addCloud(spheres);
    std::set<std::string> reports;
    for (const ParticleMode mode : {mergedSpheres, points, fog}) {
        particles.set({{"mode", valueOf(mode)}});
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        const std::vector<Vector> fresh = positionsOf(particles);
        const Color freshAlpha = renderer.trace(alongX).alpha;

        // Allows one more allocation in each round and so lets every single one fail in turn. The
        // loop ends when a preparation runs through without meeting the fault, or at the first
        // failed check.
        for (int64_t granted = 0; !HasFailure(); ++granted) {
            SCOPED_TRACE(testing::Message() << "mode " << valueOf(mode) << ", allocation " << granted);
            notifications.texts.clear();
            {
                // The fault ends with this block, so the checks and the repair below can allocate
                // as usual.
                const test::HeapFault fault(granted);
                particles.shader->prepareFrame(0);
                if (!fault.struck()) break;
            }
            // A shortage may also be overcome without a message, in which case the result must
            // already be right. With a message, exactly one is expected, nothing may be left, and
            // a second preparation has to succeed.
            if (!notifications.texts.empty()) {
                EXPECT_EQ(notifications.texts.size(), 1u);
                EXPECT_TRUE(holdsNothing(particles));
                reports.insert(notifications.texts[0]);
                particles.shader->prepareFrame(0);
            }
            EXPECT_EQ(positionsOf(particles), fresh);
            EXPECT_TRUE(isNear(renderer.trace(alongX).alpha, freshAlpha, 1e-3f));
        }
    }
    const auto shortage = [](const std::string& what) {
        return "Not enough memory to " + what + " Zorvane particles! The particles will not be rendered.";
    };
    // Collected over all modes and rounds. Each text must turn up at least once and no other may,
    // so a pass that stopped reporting its shortage would be noticed here.
    EXPECT_EQ(reports, (std::set<std::string>{"", shortage("collect the"), shortage("multiply the count of"),
                                              shortage("gather the multiplied"), shortage("prepare the"),
                                              shortage("optimize the particle congestion of the")}));
    // A shortage in the fog goes to the log, which is why the set above has no text for it.
    EXPECT_GT(log.timesLogged("Could not allocate enough memory for the Particle Shader Fog!"), 0);
}

class ParticlesWithVelocityChannel : public LoadedParticles {
protected:
    ParticlesWithVelocityChannel() : LoadedParticles({.channels = {RuxUtils::ChannelId::velocity}}) {}

    /// What the renderer is told when it fills the channel for a primitive.
    Vector velocityOfFirstHit() {
        const RuxUtils::ChildContext context = renderer.newContext(alongX);
        RuxUtils::HitRecord hit;
        const RuxUtils::HitKind kind = renderer.sequence.rayServer->nextHit(*context, hit);
        // A miss gives NaN, which cannot be mistaken for a particle at rest.
        if (kind == RuxUtils::HitKind::none) return Vector(NAN);
        context->setHit(hit, kind);
        return RuxUtils::queryInterface<RuxUtils::ObjectShadeInstance>(hit.shadeInstance)
            ->getVelocity(*context);
    }
};
INSTANTIATE_TEST_SUITE_P(, ParticlesWithVelocityChannel, test::bothRoads, test::roadName);

TEST_P(ParticlesWithVelocityChannel, AHitHasItsParticlesVelocity) {
    // The first particle lies off the ray and does not move. A hit that took the velocity of the
    // wrong particle would therefore report zero.
    TuvoFrame frame = frameWith({{8, 2, 8}, {8, 8, 8}});
    frame.systems[0].setVectors(ParticleChannels::velocity,
                                {Vector{}, Vector(0, 0, 4) / frame.frameTimeStep});
    ParticleShader& particles = addParticles(frame, spheres);
    for (const ParticleMode mode : {spheres, points}) {
        particles.set({{"mode", valueOf(mode)}});
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        if (GetParam() == test::asAtmosphere) {
            Pixel seen = renderer.trace(alongX);
            EXPECT_TRUE(
                isNear(seen.channels[RuxUtils::ChannelId::velocity], seen.alpha * Color(0, -8, 0), 0.01f));
        } else {
            // For a primitive the value is still in units of the world, 4 per frame along z.
            EXPECT_TRUE(isNear(velocityOfFirstHit(), {0, 0, 4}, 1e-4f)) << valueOf(mode);
        }
    }
}

class ThreadedParticles : public LoadedParticles {
protected:
    // Four threads render the whole picture below, with the light cache shared among them.
    ThreadedParticles() : LoadedParticles({.threads = 4}) {}
};
INSTANTIATE_TEST_SUITE_P(, ThreadedParticles, test::bothRoads, test::roadName);

TEST_P(ThreadedParticles, TheLightCacheChangesLittleOfThePicture) {
    ParticleShader& particles = addCloud(spheres);
    particles.set({{"ptAlpha", 0.1}, {"fogmult", 0.3}});
    renderer.camera = standin::cameraLookingAt({-4, 8, 8}, {8, 8, 8}, 0.6f, 16, 16);
    renderer.world.lamps = {standin::Lamp::directional({-1, 1, 2}, Color(1.0f))};
    // Adds up the green of all pixels, so that small differences in single pixels may cancel out.
    // The cache is an approximation and is allowed 15 percent of the direct sum.
    const auto brightness = [&](double cached) {
        particles.set({{"lightcache", cached}});
        Render render(stage);
        EXPECT_TRUE(render.beginFrame());
        float sum = 0.0f;
        for (const Pixel& pixel : renderer.render().pixels) sum += pixel.color.g;
        return sum;
    };
    for (const ParticleMode mode : {spheres, mergedSpheres, points, fog}) {
        particles.set({{"mode", valueOf(mode)}});
        const float direct = brightness(0.0);
        // Rules out a black picture, which would satisfy the comparison that follows.
        EXPECT_GT(direct, 1.0f) << valueOf(mode);
        EXPECT_NEAR(brightness(1.0), direct, 0.15f * direct) << valueOf(mode);
    }
}

/// Drops as spheres that keep their light, in mist of points that are lit ray by ray, over a floor that
/// bounces light back.
standin::Image renderSpray(standin::RenderLibrary& library, double road, int threads) {
    // Made anew on each call, so each one draws the same points and the pictures can be compared.
    // The drops are drawn before the mist, and changing that order changes the scene.
    test::Random random;
    std::vector<Vector> drops = random.points(300, 6.0f, 10.0f), mist = random.points(3000, 5.0f, 11.0f);
    TuvoFrame frame(Vec3i(16));
    frame.addSystem("Drops")
        .setVectors(ParticleChannels::position, drops)
        .setScalars(ParticleChannels::size, std::vector(drops.size(), 0.25f));
    frame.addSystem("Mist")
        .setVectors(ParticleChannels::position, mist)
        .setScalars(ParticleChannels::size, std::vector(mist.size(), 0.05f));

    standin::Stage stage(library, {.threads = threads});
    standin::StagedSimulator& simulator = stage.addSimulator(test::writeCache(frame));
    simulator.node.hidden = true;
    stage.addParticles(simulator, {"Drops"})
        .set({{"mode", valueOf(spheres)},
              {"geommode", road},
              {"ri", 2.0},
              {"hlmult", 1.0},
              {"lightcache", 1.0}});
    stage.addParticles(simulator, {"Mist"})
        .set({{"mode", valueOf(points)}, {"geommode", road}, {"ptAlpha", 0.2}, {"ptSize", 2.0}});

    standin::Renderer& renderer = stage.renderer;
    renderer.world.addPlane({0, 0, 5}, {0, 0, 1}, {.diffuse = Color(0.5f)});
    renderer.world.lamps = {standin::Lamp::point({2, 2, 16}, Color(200.0f))};
    // Lets the floor light the spray, so that rays which start on the floor meet both the cached
    // drops and the uncached mist.
    renderer.sequence.settings.globalIllumination = true;
    renderer.camera = standin::cameraLookingAt({-4, 8, 9}, {8, 8, 7}, 0.7f, 24, 24);
    Render render(stage);
    EXPECT_TRUE(render.beginFrame());
    return renderer.render();
}

/// How many pixels of two pictures of one size differ in anything.
size_t differingPixels(const standin::Image& a, const standin::Image& b) {
    size_t count = 0;
    // Adds 1 for each unequal pair. The loop runs over the first picture, so the second must have
    // at least as many pixels.
    for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

TEST(LoadedParticlesThreads, LitDropsInUncachedMistLookTheSameOnAnyNumberOfThreads) {
    const test::LibraryLog log;
    standin::RenderLibrary library;
    for (const double road : {test::asAtmosphere, test::asPrimitive}) {
        const standin::Image alone = renderSpray(library, road, 1);
        // The middle must be lit, since two black pictures would not differ in any pixel.
        EXPECT_GT(alone.at(12, 12).color.g, 0.01f) << road;
        // Demands exact equality and no tolerance: the light that the drops keep may not depend on
        // which thread reaches them first.
        EXPECT_EQ(differingPixels(renderSpray(library, road, 8), alone), 0u) << road;
    }
}

} // namespace
