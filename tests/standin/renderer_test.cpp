/*
 * Traces single rays and renders a small image of scenes whose light can be worked out by hand,
 * then compares the colors with the worked result. Each test fills the fixture's own fresh world
 * and asks its renderer for a ray or an image, so no scene carries over to the next.
 */
#include "standin/renderer/renderer.h"
#include "tests/support/near.h"

using namespace RuxUtils;
using standin::Lamp;
using test::isNear;

namespace {

const Ray straightDown{{0, 0, 1}, {0, 0, -1}};

struct StandinRenderer : testing::Test {
    standin::Renderer renderer{{.threads = 3}};
    standin::World& world = renderer.world;
};

TEST_F(StandinRenderer, AMattFloorObeysTheCosineAndInverseSquareLaws) {
    world.addPlane({0, 0, 0}, {0, 0, 1}, {.diffuse = Color(0.5f)});
    // Red is 0.5 times the cosine 4/5, so 0.4. Green is 0.5 * 8 / 2², so 1. Blue shines from below
    // the floor and adds nothing.
    world.lamps = {Lamp::directional({3, 0, 4}, {1, 0, 0}), Lamp::point({0, 0, 2}, {0, 8, 0}),
                   Lamp::directional({0, 0, -1}, {0, 0, 1})};
    EXPECT_TRUE(isNear(renderer.trace(straightDown).color, Color(0.4f, 1.0f, 0.0f), 1e-6f));

    // Both walls of the ball filter the sun; it lies beyond the point light.
    world.addSphere({3, 0, 4}, 1.0f, {.transparency = Color(0.5f)});
    // This ball begins at z = 3, above the lamp at z = 2, so green stays 1. Red falls to 0.4 * 0.5
    // * 0.5 = 0.1.
    world.addSphere({0, 0, 4}, 1.0f);
    EXPECT_TRUE(isNear(renderer.trace(straightDown).color, Color(0.1f, 1.0f, 0.0f), 1e-6f));
}

TEST_F(StandinRenderer, IndirectLightFollowsTheFormFactor) {
    world.addPlane({0, 0, 0}, {0, 0, 1}, {.diffuse = Color(1.0f)});
    world.addSphere({0, 0, 4}, 2.0f, {.diffuse = {}, .emission = Color(1.0f)});
    world.indirect.samples = 4000;
    renderer.sequence.settings.globalIllumination = true;
    EXPECT_NEAR(renderer.trace(straightDown).color.g, sqr(2.0f / 4.0f), 0.005f);
}

TEST_F(StandinRenderer, GlassLosesOnlyWhatItsMediumAbsorbs) {
    standin::Tint tint(Color(1.0f, 0.5f, 1.0f));
    world.setBackground(Color(1.0f));
    world.addSphere({0, 0, -2}, 1.0f,
                    {.diffuse = {}, .ior = 1.5f, .refraction = Color(1.0f), .interior = &tint});
    EXPECT_NEAR(renderer.trace({{0.5f, 0, 1}, {0, 0, -1}}).color.r, 1.0f, 0.005f);
    // Head on, 4 % reflects, and two units of glass pass 0.5² of green. One more bounce inside
    // adds about 0.002, which the tolerance covers.
    EXPECT_NEAR(renderer.trace(straightDown).color.g, 0.04f + 0.96f * 0.25f * 0.96f, 0.005f);
}

TEST_F(StandinRenderer, TheImageHasUpAtTheTopAndAlphaWhereThingsAre) {
    world.setBackground({0, 0, 1});
    world.addSphere({3, 0, 1}, 0.8f, {.emission = {1, 0, 0}});
    renderer.camera = standin::cameraLookingAt({0, -100, 0}, {0, 0, 0}, 0.08f, 4, 2);
    for (const Projection projection : {Projection::perspective, Projection::orthographic}) {
        renderer.camera.projection = projection;
        const standin::Image image = renderer.render();
        for (int i = 0; i < 8; ++i) {
            // An angle of 0.08 at distance 100 spans 8 units, so a pixel covers 2. The ball at x =
            // 3, z = 1 fits into the top row's last pixel, i = 3.
            EXPECT_EQ(image.at(i % 4, i / 4).color, i == 3 ? Color(1, 0, 0) : Color(0, 0, 1)) << i;
            EXPECT_EQ(image.at(i % 4, i / 4).alpha, Color(i == 3 ? 1.0f : 0.0f)) << i;
        }
    }
}

} // namespace
