// The preview's looks for the particle systems of a user's cache.
#include "standin/preview/cache_particles.h"
#include "tests/support/frames.h"
#include "tests/support/staged_render.h"
#include "volume/volume_shader.h"

#include <optional>

namespace {

using standin::CacheParticles;
using Look = CacheParticles::Look;

/// `across` times `across` times `high` particles one unit apart, from the origin on.
std::vector<Vector> lattice(int across, int high) {
    std::vector<Vector> positions;
    for (int z = 0; z < high; ++z) {
        for (int y = 0; y < across; ++y) {
            for (int x = 0; x < across; ++x) positions.emplace_back(Vec3i(x, y, z).toVector());
        }
    }
    return positions;
}

void addSystem(ZorvaneFrameData& frame, const char* name, const std::vector<Vector>& positions,
               std::optional<float> radius) {
    ZorvaneFramePartSys& system = test::addParticleSystem(frame, name, positions);
    if (radius)
        test::setParticleChannel(system, ParticleChannels::size, std::vector(positions.size(), *radius));
}

TEST(CacheParticles, EachSystemTakesTheLookOfItsKind) {
    struct Case {
        const char* name;
        std::optional<float> radius;
        Look look;
    };
    // Particles one unit apart reach their neighbours from a radius of about 0.5 on.
    const Case cases[] = {
        {"Mist", 0.6f, Look::fog},       {"Mist", 0.1f, Look::spray},
        {"far_MIST", 0.6f, Look::fog},   {"Bubbles", 0.2f, Look::bubbles},
        {"SmallFoam", 0.2f, Look::foam}, {"Splashes", 0.2f, Look::drops},
        {"Liquid", 0.6f, Look::drops},   {"Foam", std::nullopt, Look::spray},
    };
    for (const auto& [name, radius, look] : cases) {
        SCOPED_TRACE(testing::Message() << name << ", radius " << radius.value_or(0.0f));
        const auto frame = test::makeFrame(Vec3i(1));
        addSystem(*frame, name, lattice(4, 4), radius);
        const std::vector<CacheParticles> found = standin::findParticles(*frame, Transform::identity());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].system, name);
        EXPECT_EQ(found[0].look, look);
    }
}

TEST(CacheParticles, AreMeasuredInTheSceneAndOnlyWhereTheShaderCanShowThem) {
    const auto frame = test::makeFrame(Vec3i(1));
    addSystem(*frame, "Foam", {{0, 0, 0}, {4, 0, 0}, Vector(NAN)}, 1.0f);
    // The shader would find the first system of this name again, and the next one has no particles.
    addSystem(*frame, "Foam", {{100, 0, 0}}, 1.0f);
    addSystem(*frame, "Spray", {}, std::nullopt);
    // Specks, which would seem eight times as dense if those that are nowhere counted.
    std::vector<Vector> mist = lattice(4, 4);
    mist.resize(8 * mist.size(), Vector(NAN));
    addSystem(*frame, "Mist", mist, 0.3f);

    const Transform cellsToWorld = Transform::scaling(Vector(2.0f)).then(Transform::translation({10, 0, 0}));
    const std::vector<CacheParticles> found = standin::findParticles(*frame, cellsToWorld);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].bounds, (Box{{8, -2, -2}, {20, 2, 2}}));
    EXPECT_EQ(found[0].meanRadius, 2.0f);
    EXPECT_EQ(found[1].look, Look::spray);
}

TEST(CacheParticles, AFogHasCellsALittleSmallerThanItsParticlesAndIsAbout200AcrossAtMost) {
    // Of `across` particles in a row, the first and the last lie `across` - 1 apart. The shader's grid
    // reaches 1.1 radii past them and one unit further, and has (that width / cell size, rounded up) + 1
    // cells across.
    const std::pair<int, int> cases[] = {
        {10, 24},   // cells 0.6 x 6 / 7 wide
        {150, 202}, // (149 + 2 x 0.6 + 1) / 200 = 0.756 wide, where 0.514 would have made 296
    };
    for (const auto& [across, cells] : cases) {
        SCOPED_TRACE(across);
        constexpr float radius = 0.6f;
        standin::TuvoFrame frame;
        frame.addSystem("Mist")
            .setVectors(ParticleChannels::position, lattice(across, 1))
            .setScalars(ParticleChannels::size, std::vector(static_cast<size_t>(across * across), radius));
        const std::string cache = test::writeCache(frame);

        test::LibraryLog log;
        standin::RenderLibrary library;
        standin::Stage stage(library);
        standin::StagedSimulator& simulator = stage.addSimulator(cache);
        simulator.node.hidden = true;
        const float far = static_cast<float>(across - 1) + radius;
        const CacheParticles fog{"Mist", Look::fog, {Vector(-radius), {far, far, radius}}, radius};
        standin::showParticles(stage, simulator, {&fog, 1});

        standin::Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        EXPECT_EQ(stage.particleShaders.at(0).shader->getVolumeShader()->resolution.x, cells);
    }
}

} // namespace
