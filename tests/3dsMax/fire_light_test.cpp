#include "3dsMax/ruxo_render_max/exports.h"
#include "platform/renderer/host_plugin/render_light.h"
#include "platform/simulator/fire_light_desc.h"
#include "standin/renderer/host_plugin/ray_shade_context.h"
#include "tests/support/heap_faults.h"
#include "tests/support/near.h"
#include "tests/support/rendered_volume.h"

using namespace RuxUtils;
using test::isNear;

namespace {

constexpr Ray atTheFloor{{40, 0, 1}, {0, 0, -1}};
/// Once its size is doubled it gives the floor a quarter of its colour, at a cosine of 0.8.
constexpr FireLightProps ember{{1, 0.5f, 0}, {40, 2.4f, 3.2f}, 1};
// The ember is 4 away from the floor point (40, 0, 0) and 2 in size, so (2 / 4)^2 * 0.8 * 5 = 1:
// this multiplier cancels falloff and slant.
constexpr FireLightSettings everyLight{.sizeScale = 2,
                                       .multiplier = 5,
                                       .selfMultiplier = 1,
                                       .decay = LightDecay::inverseSquare,
                                       .subdivs = 0,
                                       .causticSubdivs = 1,
                                       .selfShadow = 0,
                                       .cutoff = 0};

/// A white floor beside a cube of smoke, and the light of that cube's fire as the renderer finds it.
struct HostFireLight : testing::Test {
    HostFireLight() {
        renderer.world.addPlane({}, {0, 0, 1}, {.diffuse = Color(1.0f)});
        renderer.world.pluginLights = {{&renderLight}};
        EXPECT_TRUE(light->fill({&ember, 1}, everyLight));
    }

    // The order matters: the smoke is built on the renderer, the light on the smoke, and
    // renderLight points into the light.
    standin::Renderer renderer{{.threads = 2, .lightSelects = 1}};
    test::RenderedVolume smoke{renderer};
    std::unique_ptr<FireLightDesc> light{createFireLightsBaseRuxoMax(nullptr, &smoke)};
    RuxRenderLight& renderLight = *static_cast<RuxRenderLight*>(light->GetInterface(RuxRenderLight::id));
};

} // namespace

TEST_F(HostFireLight, ItLightsThePreparedThreadsAndItsChannelsUntilItTurnsDark) {
    const auto seen = [&](int thread) { return renderer.trace(atTheFloor, {.thread = thread}); };
    EXPECT_EQ(seen(0).color, Color{});
    // Preparing for this renderer lights thread 0 only, so thread 1 of the fixture's renderer
    // still sees black.
    standin::Renderer singleThreaded;
    renderLight.prepareForRender(&singleThreaded);
    EXPECT_TRUE(isNear(seen(0).color, ember.color, 1e-5f));
    EXPECT_EQ(seen(1).color, Color{});

    renderLight.prepareForRender(&renderer);
    renderLight.addRenderChannel(renderer.getRemappedLightSelectIndex(0), 0);
    EXPECT_EQ(renderLight.getRenderChannelsCount(), 1);
    EXPECT_TRUE(isNear(seen(1).channels[ChannelId::lightSelect], ember.color, 1e-5f));

    light->turnDark();
    EXPECT_EQ(seen(0).color, Color{});
    EXPECT_FALSE(renderLight.emitPhoton(*renderer.newContext(atTheFloor), 1));
}

TEST_F(HostFireLight, ASourceThatShadowsItselfOnTheGridIsLeftToItsOwnLight) {
    renderLight.prepareForRender(&renderer);
    renderer.sequence.settings.shadows = false;
    const Color own = renderer.trace(test::throughSmoke).color;
    EXPECT_GT(own.r, 0);
    smoke.params.gridSelfShadow = true;
    EXPECT_EQ(renderer.trace(test::throughSmoke).color, Color{});

    smoke.leaveRenderer();
    test::RenderedVolume neighbour(renderer);
    neighbour.params.gridSelfShadow = true;
    // The smoke's own fire reaches it with selfMultiplier 1, but a neighbour gets the full
    // multiplier of 5. The same grid flag does not darken the neighbour, since the fire is not its
    // own.
    EXPECT_TRUE(isNear(renderer.trace(test::throughSmoke).color, own * everyLight.multiplier, 1e-6f));
}

TEST_F(HostFireLight, HostMaterialsGetItsLightAndADirectionInTheirOwnSpace) {
    renderLight.prepareForRender(&renderer);
    const ChildContext ray = renderer.newContext(atTheFloor);
    HitRecord hit;
    const HitKind kind = renderer.sequence.rayServer->nextHit(*ray, hit);
    ray->setHit(hit, kind);
    standin::RayShadeContext context(*ray, Transform::scaling({1, -1, 1}));

    for (const float height : {4.0f, -4.0f}) {
        light->lightToWorld.offset = {40, 3, height};
        Color color;
        Point3 direction;
        float cosine = 0, diffuse = 0;
        ASSERT_TRUE(light->Illuminate(context, {}, color, direction, cosine, diffuse));
        EXPECT_TRUE(isNear(color, ember.color, 1e-5f));
        // The context mirrors y, so the offset's 3 comes back as -3, over a distance of 5. Below
        // the floor the cosine is held at 1e-4 instead of -0.8.
        EXPECT_TRUE(isNear(direction, Vector(0, -3, height) / 5, 1e-6f));
        EXPECT_FLOAT_EQ(cosine, height > 0 ? 0.8f : 1e-4f);
        EXPECT_EQ(diffuse, 1);
    }
}

TEST_F(HostFireLight, ItStaysDarkWhenItCannotBeFilled) {
    renderLight.prepareForRender(&renderer);
    // Built before the fault begins, so that fill alone runs short. A failed fill also loses the
    // ember from the fixture, hence the black floor.
    const std::vector<FireLightProps> embers(300, ember);
    {
        const test::HeapFault fault(0, test::HeapFault::allOthers);
        EXPECT_FALSE(light->fill(embers, everyLight));
    }
    EXPECT_EQ(renderer.trace(atTheFloor).color, Color{});
}
