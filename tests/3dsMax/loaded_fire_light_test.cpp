// A fire lights the scene through the light that zorvane_ruxo, loaded by name, makes for it.
#include "standin/renderer/host_plugin/ray_shade_context.h"
#include "tests/support/staged_render.h"

namespace {

using RuxUtils::Ray;
using RuxUtils::RuxRenderLight;
using standin::Render;
using test::isNear;

// Meets the floor at (30, 0, 0), the point from which the tests measure their way to the light.
constexpr Ray atTheFloor{{30, 0, 1}, {0, 0, -1}};
/// The values of "selfshadow".
constexpr double noSelfShadows = 0, tracedSelfShadows = 1, gridSelfShadows = 2;

void addFloor(standin::Renderer& renderer) {
    renderer.world.addPlane({}, {0, 0, 1}, {.diffuse = Color(1.0f)});
}

/// An orange fire in a cube of smoke, high above a white floor.
class FireLight : public test::StagedRender {
protected:
    FireLight() : StagedRender({.lightSelects = 1}) {
        addFloor(renderer);
        fire.node.setTransform(0, Transform::translation({0, 0, 60}));
        // Ignores its input, so the fire has one colour throughout and its light keeps the ratio
        // 4:2:1 whatever the samples weigh.
        fire.emissionRamp = [](float) { return Color(4, 2, 1); };
        fire.set(
            {{"earg", 1.0}, {"fire_opacity_mode", 1.0}, {"simple_color", Point3(0.5f)}, {"noscatter", 1.0}});
        fire.set({{"al_enable", 1.0}, {"al_decay", 2.0}, {"lightsmult", 8.0}, {"lightsmultself", 8.0}});
    }

    // Serves while the test holds no Render of its own. Tests that hold one call renderer.trace
    // instead.
    Color floorColor() { return test::renderRay(stage, atTheFloor).color; }
    // Takes the first light without a check, so a frame with a lit fire must have begun.
    static RuxRenderLight& renderLight(const Render& render) {
        return *static_cast<RuxRenderLight*>(render.fireLights()[0]->GetInterface(RuxRenderLight::id));
    }

    // Initialized after the base class and before the constructor's body, so that body can already
    // place the fire and set its parameters.
    standin::StagedSimulator& fire = addCache(test::burningCube());
};
INSTANTIATE_TEST_SUITE_P(, FireLight, test::bothRoads, test::roadName);

// Adds up by hand what each light sample sends to one floor point and compares the sum with the
// render. A sample at (0, 0, 68) lies along (-30, 0, 68): the squared distance is 5524 and the
// cosine 68 / 74.3, about 0.91.
TEST_P(FireLight, LightsTheFloorByTheInverseSquareWhateverTheLightsSize) {
    // The sum below has no term for visibility, so nothing may block the light.
    renderer.sequence.settings.shadows = false;
    Color expected{};
    {
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        for (const FireLightProps& sample : fire.shaders[0]->getRenderData().fireLightSamples) {
            const Vector toLight = sample.position - Vector(30, 0, 0);
            EXPECT_TRUE(render.bounds().contains(sample.position));
            expected += sample.color * (8 * sqr(sample.size) / lengthSqr(toLight) * normalize(toLight).z);
        }
    }
    // The next line divides by this component, so the test stops here if no light was found.
    ASSERT_GT(expected.b, 0.0f);
    EXPECT_TRUE(isNear(expected / expected.b, Color(4, 2, 1), 1e-3f));
    EXPECT_TRUE(isNear(floorColor(), expected, 1e-3f * expected.r));
    fire.set({{"radmult", 2.0}});
    EXPECT_TRUE(isNear(floorColor(), expected, 1e-3f * expected.r));
}

TEST_P(FireLight, GoesDarkWithItsMultipliersAndIsLitAgain) {
    for (const int frame : {1, 2}) test::writeCache(test::burningCube(), frame);
    // One Render spans all three frames, so the light has to come back after a frame in which it
    // gave nothing.
    Render render(stage);
    const auto floorAt = [&](int frame, double multiplier) {
        fire.set({{"lightsmult", multiplier}, {"lightsmultself", multiplier}});
        EXPECT_TRUE(render.beginFrame(frame));
        return renderer.trace(atTheFloor).color;
    };
    const Color lit = floorAt(0, 8);
    EXPECT_GT(lit.b, 0.0f);
    EXPECT_EQ(floorAt(1, 0), Color{});
    // 16 is twice the multiplier of the first frame, hence twice its colour.
    EXPECT_TRUE(isNear(floorAt(2, 16), lit * 2, 1e-4f * lit.r));
}

TEST_P(FireLight, OfAHiddenFireShinesOnlyWhenItPersists) {
    renderer.sequence.settings.shadows = false;
    const Color lit = floorColor();
    fire.node.hidden = true;
    EXPECT_EQ(floorColor(), Color{});
    fire.set({{"persistlights", 1.0}});
    EXPECT_EQ(floorColor(), lit);
    // This ray runs through the middle of the cube. The hidden smoke must stay invisible even
    // though its light shines again.
    EXPECT_EQ(test::renderRay(stage, {{-50, 8, 68}, {1, 0, 0}}).alpha, Color{});
}

TEST_P(FireLight, IsDimmedByItsOwnSmokeOnlyWithSelfShadows) {
    renderer.sequence.settings.shadows = false;
    const Color unshadowed = floorColor();
    renderer.sequence.settings.shadows = true;
    fire.set({{"selfshadow", noSelfShadows}});
    // Only the atmosphere can let the light's rays pass; a primitive always casts its shadow.
    EXPECT_EQ(floorColor() == unshadowed, GetParam() == test::asAtmosphere);
    fire.set({{"selfshadow", tracedSelfShadows}});
    EXPECT_LT(floorColor().r, 0.9f * unshadowed.r);
    EXPECT_GT(floorColor().r, 0.2f * unshadowed.r);
}

// Looks through the fire at y = 8 and through its neighbour at y = 48, first with the light and
// then without it.
TEST_P(FireLight, WithGridSelfShadowsLeavesItsOwnSmokeToTheMap) {
    standin::StagedSimulator& neighbor = addCache(test::burningCube());
    neighbor.set({{"simple_color", Point3(0.5f)}});
    neighbor.node.setTransform(0, Transform::translation({0, 40, 60}));
    const auto seenAt = [&](float y) { return renderer.trace({{-50, y, 68}, {1, 0, 0}}).color.r; };

    std::optional<float> fireAlone;
    // The order matters: with traced shadows the fire without its light shows its bare brightness,
    // which fireAlone keeps. With the grid that value could not be measured, because the fire
    // stays as bright as before.
    for (const double selfShadow : {tracedSelfShadows, gridSelfShadows}) {
        SCOPED_TRACE(selfShadow);
        fire.set({{"selfshadow", selfShadow}});
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        const float own = seenAt(8);
        EXPECT_GT(seenAt(48), 0.0f);

        // No other light exists, so the neighbour turns black. What remains at y = 8 does not come
        // from the renderer's lights.
        renderer.world.pluginLights.clear();
        EXPECT_EQ(seenAt(48), 0.0f);
        if (!fireAlone) fireAlone = seenAt(8);
        EXPECT_GT(own, 1.01f * *fireAlone);
        EXPECT_EQ(seenAt(8), selfShadow == gridSelfShadows ? own : *fireAlone);
    }
}

TEST_P(FireLight, AnswersTheHostsMaterials) {
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    stage.scene.lights.at(0)->setTransform(0, Transform::translation({0, 0, 40}));
    auto& light = static_cast<ObjLightDesc&>(*render.fireLights()[0]);
    light.Update(0);

    const auto ask = [&](const Ray& ray) {
        const RuxUtils::ChildContext context = renderer.newContext(ray);
        RuxUtils::HitRecord hit;
        const RuxUtils::HitKind kind = renderer.sequence.rayServer->nextHit(*context, hit);
        context->setHit(hit, kind);
        // The half turn about z flips x and y, which shows that the answer is given in the host's
        // space and not in the renderer's.
        standin::RayShadeContext hostContext(*context, Transform::rotation({0, 0, 1}, pi));
        struct {
            Color color;
            Point3 direction;
            float cosine, coefficient;
        } answer{};
        EXPECT_TRUE(light.Illuminate(hostContext, {}, answer.color, answer.direction, answer.cosine,
                                     answer.coefficient));
        return answer;
    };
    const auto above = ask(atTheFloor);
    EXPECT_TRUE(isNear(above.color, renderer.trace(atTheFloor).color, 1e-5f));
    // From (30, 0, 0) the moved light lies along (-30, 0, 40), or (-0.6, 0, 0.8) at unit length.
    // The half turn makes that (0.6, 0, 0.8).
    EXPECT_TRUE(isNear(above.direction, Point3(0.6f, 0, 0.8f), 1e-5f));
    EXPECT_NEAR(above.cosine, 0.8f, 1e-5f);
    EXPECT_EQ(above.coefficient, 1.0f);

    // Hits the floor from below, away from the light. Illuminate still returns true, with black
    // and a cosine of 1e-4 in place of zero or less.
    const auto below = ask({{30, 0, -1}, {0, 0, 1}});
    EXPECT_EQ(below.color, Color{});
    EXPECT_EQ(below.cosine, 1e-4f);
}

TEST_P(FireLight, WritesToItsRenderChannel) {
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    const int32_t index = renderer.getRemappedLightSelectIndex(0);
    const RuxUtils::ChannelId id = renderer.channels.getLayout().descriptors[index].id;
    EXPECT_EQ(renderer.trace(atTheFloor).channels.at(id), Color{});

    RuxRenderLight& light = renderLight(render);
    light.addRenderChannel(index, 0);
    EXPECT_EQ(light.getRenderChannelsCount(), 1);
    const standin::Pixel seen = renderer.trace(atTheFloor);
    EXPECT_GT(seen.color.b, 0.0f);
    // The fire is the sole source of light here, so its channel must equal the whole pixel.
    EXPECT_EQ(seen.channels.at(id), seen.color);
}

TEST_P(FireLight, ServesMoreThreadsOnceItIsPreparedForThem) {
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    standin::Renderer wider({.threads = 4});
    addFloor(wider);
    wider.world.pluginLights = renderer.world.pluginLights;
    const Color lit = wider.trace(atTheFloor).color;
    EXPECT_GT(lit.b, 0.0f);
    // The light was prepared for the fixture's renderer, so the last thread of the wider one gets
    // black until prepareForRender has seen that renderer.
    EXPECT_EQ(wider.trace(atTheFloor, {.thread = 3}).color, Color{});
    renderLight(render).prepareForRender(&wider);
    EXPECT_EQ(wider.trace(atTheFloor, {.thread = 3}).color, lit);
}

} // namespace
