/*
 * Checks the cameras that createOceanCameraForRuxo builds, comparing pixel rays, projected points,
 * image sizes and positions with values worked out by hand. The fixture loads the module, looks
 * the function up by name and fills a small scene; its helpers place a camera or viewport there
 * and hand back the finished MesherCamera. Within one test the scene, the renderer's parameters
 * and the setup are shared, so a camera type set early stays in force for later calls. The last
 * test does without the fixture and drives RuxUtils::PinholeCamera directly.
 */
#include "3dsMax/ruxo_render_max/cameras/planar_cameras.h"
#include "3dsMax/ruxo_render_max/exports.h"
#include "standin/host/cameras.h"
#include "standin/host/param_block.h"
#include "standin/host/scene.h"
#include "tests/support/folders.h"
#include "tests/support/heap_faults.h"
#include "tests/support/near.h"
#include "tests/support/random.h"

#include <map>

using standin::WithParams;
using test::isNear;

namespace {

using CameraPtr = std::unique_ptr<MesherCamera>;
using CameraWithParams = WithParams<standin::Camera<>>;

constexpr ClassId domeId{0x1D04418D, 0x4E486C84}, physicalId{0x405E3FEE, 0x4F6513BE},
    stereoId{0x778103A1, 0x3B985164};
// Without a rotation a camera looks along -z, so this one stands 10 above the plane z = 0. A view
// of 90 degrees reaches 10 * tan(45 degrees) = 10 to either side, hence the many expected hits at
// 10.
constexpr Transform lookingDown = Transform::translation({0, 0, 10});

// The rotation comes before the move, so the eye stays at (0, 0, 10). An angle of pi / 2 gives a
// level view along +y, and pi looks straight up.
Transform pitchedUp(float angle) {
    return Transform::rotation({1, 0, 0}, angle).then(lookingDown);
}

// Meets the pixel's ray with the plane z = 0. The result of intersectPlane is not looked at;
// starting from NaN makes a point that was never written fail the caller's comparison.
Vector hitOf(const MesherCamera& camera, float x, float y) {
    Vector point(NAN);
    camera.intersectPlane(x, y, 0, 2, point);
    return point;
}

Vector sizeOf(const CameraPtr& camera) {
    return Vec3i(camera->description.width, camera->description.height, 0).toVector();
}

/// A 1920 x 1080 render, asked through the loaded library.
class OceanCamera : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the helpers can call
    // createOceanCamera without checking it.
    void SetUp() override {
        createOceanCamera =
            os::findFunction<decltype(createOceanCameraForRuxo)>(library.get(), "createOceanCameraForRuxo");
        ASSERT_TRUE(createOceanCamera);
        scene.output = {1920, 1080};
        scene.renderer = &renderer;
    }

    // Adds another node at each call. Unless keepResolution is set, the 1920 x 1080 output becomes
    // a 100 x 56 image: 100 * 1080 / 1920 = 56.25, cut to 56. The caller owns the camera.
    CameraPtr through(Object& camera, const Transform& placement = lookingDown, bool keepResolution = false) {
        return CameraPtr(createOceanCamera(&scene.addNode(u"Camera", &camera, placement), nullptr, 0, &setup,
                                           keepResolution, true));
    }
    CameraPtr through(standin::Viewport& viewport) {
        viewport.placement = lookingDown;
        return CameraPtr(createOceanCamera(nullptr, &viewport, 0, &setup, false, false));
    }
    // Changes the shared renderer and the shared plain camera without restoring them, so a later
    // through() still sees this type.
    CameraPtr ofType(int type, float fov, const Transform& placement = lookingDown) {
        renderer.params.setInt(cameraType, 0, type);
        plain.fov = fov;
        return through(plain, placement);
    }

    // Keeps one stereo object in the scene by removing the one from the preceding call. Parameters
    // missing from `changes` become 0, except `enabled`, which insert() sets to 1 unless the
    // caller gave it. The returned block can take further parameters before the next through().
    standin::ParamBlock& addStereo(std::initializer_list<std::pair<std::u16string, int>> changes) {
        std::map<std::u16string, int> values(changes.begin(), changes.end());
        values.insert({u"enabled", 1});
        auto& stereo = scene.make<WithParams<Object>>(stereoId);
        for (const char16_t* name : {u"enabled", u"view", u"adjust_resolution", u"focus_method",
                                     u"specify_focus", u"output_layout", u"interocular_method"})
            stereo.params.addInt(name, values[name]);
        stereo.params.addFloat(u"eye_distance", 6);
        if (stereoNode) scene.remove(*stereoNode);
        stereoNode = &scene.addNode(u"Stereo", &stereo);
        return stereo.params;
    }

    // Members are destroyed in reverse order, so the module, declared first, is unloaded last.
    // Cameras held by a test body are gone before that.
    const std::unique_ptr<void, void (*)(os::ModuleHandle)> library{
        os::loadModule(test::programPath(std::string("zorvane_ruxo.") + os::moduleSuffix).c_str()),
        os::freeModule};
    decltype(createOceanCameraForRuxo)* createOceanCamera = nullptr;
    standin::Scene scene;
    WithParams<HostRenderer>& renderer = scene.make<WithParams<HostRenderer>>(ClassId{1, 1});
    const ParamId cameraType = renderer.params.addInt(u"camera_type", 0);
    standin::Camera<>& plain = scene.make<standin::Camera<>>();
    standin::PhysicalCamera& physical = scene.make<standin::PhysicalCamera>();
    CameraWithParams& dome = scene.make<CameraWithParams>(domeId);
    INode* stereoNode = nullptr;
    MesherCameraSetup setup;
};

} // namespace

TEST_F(OceanCamera, PixelsMeetThePlaneWhereGeometrySays) {
    const CameraPtr standard = through(plain);
    EXPECT_EQ(sizeOf(standard), Vector(100, 56, 0));
    // One pixel covers 20 / 100 = 0.2 on the plane, so the corner lies 50 * 0.2 = 10 to the left
    // and 28 * 0.2 = 5.6 up.
    EXPECT_TRUE(isNear(hitOf(*standard, 0, 0), {-10, 5.6f, 0}, 1e-4f));
    // The point is 2 above the eye and so behind the view, which gives the depth of -2. The offset
    // is divided by the size of that depth without its sign: 50 + 50 * 1 / 2 = 75.
    EXPECT_TRUE(isNear(standard->worldToScreen({1, 0, 12}), {75, 28, -2}, 1e-3f));

    // The vertical angle keeps the render's own ratio, not that of the 100 x 56 image.
    const float fovV = pi / 2 * 1080 / 1920;
    // fovV is 50.625 degrees, so topEdge is 10 * tan(25.3125 degrees), about 4.73.
    const float topEdge = 10 * std::tan(fovV / 2);
    struct Case {
        int type;
        float fov, x, y;
        Vector hit;
    };
    // For type 1 at 180 degrees, pixel 75 is halfway from the centre to the right edge, so its ray
    // leans 45 degrees and lands at 10. For type 7 the half-width is 1800, and 28 rows up make
    // 1800 * 28 / 50 = 1008.
    for (const auto& [type, fov, x, y, hit] : {
             Case{11, pi / 2, 100, 28, {10, 0, 0}},
             {1, pi, 75, 28, {10, 0, 0}},
             {2, pi / 2, 50, 0, {0, 0.56f * topEdge, 0}},
             {2, pi / 2, 0, 28, {-10, 0, 0}},
             {3, pi / 2, 100, 0, {10, toDegrees(fovV) / 2, 0}},
             {4, 1, 75, 50, {10, 0, 0}},
             {5, pi / 4, 50, 28, {0, 0, 0}},
             {6, pi / 2, 50, 0, {0, 10 * std::tan(std::asin(0.56f * fovV / 2)), 0}},
             {7, pi / 2, 100, 0, {1800, 1008, 0}},
             {9, pi / 2, 50, 0, {0, topEdge, 0}},
             {10, 1, 84, 42, {0, 10, 0}},
         }) {
        EXPECT_TRUE(isNear(hitOf(*ofType(type, fov), x, y), hit, 2e-3f)) << "type " << type;
        EXPECT_EQ(ofType(type, fov)->isScreenMappable(), type != 1 && type != 6);
    }
}

TEST_F(OceanCamera, ApproximatorsFollowTheirRules) {
    // A direction 45 degrees to the right, and one that rises by a quarter.
    const Vector right(10, 0, 0), raised(0, 2.5f, 0);
    EXPECT_NEAR(ofType(2, pi)->worldToScreen(right).x, 75, 1e-3f);
    EXPECT_NEAR(ofType(2, pi)->worldToScreen(raised).y, 14, 1e-3f);
    // 50.625 is the vertical angle in degrees, 90 * 1080 / 1920; the row comes to about 27.73.
    EXPECT_NEAR(ofType(3, pi / 2)->worldToScreen(raised).y, 28 - 56 * std::sin(std::atan(0.25f)) / 50.625f,
                1e-3f);
    EXPECT_NEAR(ofType(5, pi / 3)->worldToScreen(right).x, 100, 1e-3f);
    // The third value here is the distance to the eye, sqrt(10 * 10 + 10 * 10), not the depth of
    // 10.
    EXPECT_TRUE(isNear(ofType(6, pi)->worldToScreen(right), {75, 28, std::sqrt(200.0f)}, 1e-3f));

    // The cylinders' centre is a whole pixel, short of the middle of an odd side.
    scene.output = {101, 57};
    // ofType() has no way to keep the resolution, so the type is set by hand; an image scaled to
    // 100 columns would lose its odd width.
    for (const int type : {2, 3}) {
        renderer.params.setInt(cameraType, 0, type);
        EXPECT_TRUE(isNear(through(plain, lookingDown, true)->worldToScreen({}), {50, 28, 10}, 1e-4f))
            << "type " << type;
    }
}

TEST_F(OceanCamera, PixelsOfAnyShapeSeeWhatTheLensFormulasSay) {
    // The camera of `lookingDown` sees right along x, up along y and ahead down z, from 10 above the plane,
    // on a 100 x 56 image that opens a quarter turn across.
    constexpr float width = 100, height = 56, across = 2.0f / width, aheadOfPlane = 10;
    // The factor is 0.2 per pixel. Pixel (81, 9) at an aspect of 0.5 gives x = 31 * 0.2 = 6.2 and
    // y = 19 / 0.5 * 0.2 = 7.6.
    const auto planeHitOfLens = [&](float x, float y, float aspect) {
        return Vector(x - width / 2, (height / 2 - y) / aspect, 0) * (across * aheadOfPlane);
    };
    // The orthographic view is as wide as the lens's at the focus distance that the camera leaves at 1800.
    const auto planeHitOfOrthographic = [&](float x, float y, float aspect) {
        const float viewWidth = 2 * 1800;
        return Vector((x / width - 0.5f) * viewWidth,
                      (0.5f - y / height) * viewWidth * height / width / aspect, 0);
    };
    // A half-sphere dome: the angle from ahead grows evenly out to a quarter turn on the ellipse that fills
    // the image. The upward part is divided by the pixel's width over its height before the direction is
    // made of length 1.
    const auto directionOfDome = [&](float x, float y, float aspect, bool mirrored) {
        const float a = (x - width / 2) / (width / 2) * (mirrored ? -1.0f : 1.0f),
                    b = (height / 2 - y) / (height / 2);
        // In the centre of the image r is 0 and a / r would be NaN, so the pixels tested must not
        // include (50, 28). In the corners r is sqrt(2) and the angle about 127 degrees, so those
        // rays point backward.
        const float r = std::hypot(a, b), angle = r * pi / 2;
        return normalize(Vector(std::sin(angle) * a / r, std::sin(angle) * b / r / aspect, -std::cos(angle)));
    };

    dome.fov = pi;
    const std::pair<float, float> pixels[] = {{0, 0}, {81, 9}, {23, 50}, {100, 56}};
    for (const float aspect : {0.5f, 2.0f}) {
        SCOPED_TRACE(aspect);
        scene.pixelAspect = aspect;
        for (const auto& [x, y] : pixels) {
            const Vector lens = planeHitOfLens(x, y, aspect);
            // The ofType(7) call that ends the preceding round leaves the renderer orthographic,
            // and that type would take over from the physical camera.
            renderer.params.setInt(cameraType, 0, 0);
            EXPECT_TRUE(isNear(hitOf(*through(physical), x, y), lens, 1e-3f));
            EXPECT_TRUE(isNear(hitOf(*ofType(0, pi / 2), x, y), lens, 1e-3f));
            EXPECT_TRUE(isNear(hitOf(*ofType(8, pi / 2), x, y), lens, 1e-3f));
            EXPECT_TRUE(isNear(hitOf(*ofType(7, pi / 2), x, y), planeHitOfOrthographic(x, y, aspect), 1e-2f));
        }

        // A mesher space of the other hand sees the dome's picture mirrored; distances are its own.
        for (const Vector& scale : {Vector(1), Vector(-1, 1, 1), Vector(2, 3, 0.5f)}) {
            setup.worldToMesher = Transform::scaling(scale);
            const CameraPtr camera = through(dome);
            ASSERT_EQ(camera->description.direction, Vector(0, 0, -1)) << "the dome keeps its own view";
            for (const auto& [x, y] : pixels) {
                // For the scale (-1, 1, 1) the mirroring and the scale both flip x and cancel out.
                // The outer normalize is needed because an uneven scale changes the length.
                const Vector expected = normalize(mulEach(directionOfDome(x, y, aspect, scale.x < 0), scale));
                EXPECT_TRUE(isNear(normalize(camera->pixelDirection(x, y)), expected, 1e-5f))
                    << x << ", " << y;
            }
            // The point is given in mesher space, and the eye has to be brought there. With the
            // scale (2, 3, 0.5) it is at (0, 0, 5), so the distance is sqrt(9 + 16 + 16), about
            // 6.4.
            const Vector point(3, -4, 1), eye = setup.worldToMesher.transformPoint(lookingDown.offset);
            EXPECT_NEAR(camera->worldToScreen(point).z, length(point - eye), 1e-4f);
        }
        // The lens checks for the next aspect expect their hits in world units.
        setup.worldToMesher = Transform::identity();
    }
}

TEST_F(OceanCamera, PointsReturnToTheirPixelsInAnyMesherSpace) {
    physical.tilt = {0.1f, -0.2f};
    physical.shift = {0.15f, 0.05f};
    physical.zoom = 0.7f;
    dome.fov = 2.5f;
    const Transform turned = Transform::rotation({0, 0, 1}, 0.7f).then(Transform::translation({3, -4, 1}));
    for (const Vector& scale : {Vector(1), Vector(2, 3, 0.5f), Vector(-1, 1, 1)}) {
        // The eye ends up at a height of 11, 6 and 11 for the three scales, so the planes at 0 and
        // 20 used below lie on either side of it.
        setup.worldToMesher = Transform::scaling(scale).then(turned);
        scene.pixelAspect = scale.x == 2 ? 2.0f : 1.0f;
        const Transform aim = pitchedUp(0.2f);
        // A braced list is evaluated from left to right, and ofType(0) must be the last to set the
        // type, or through(physical) would get another lens. The angle of 0.01 keeps the
        // orthographic view about 18 wide, 2 * 1800 * tan(0.005), so coordinates stay small.
        const CameraPtr cameras[] = {ofType(1, 2 * pi, aim), ofType(7, 0.01f, aim),  ofType(8, 1, aim),
                                     ofType(0, 1, aim),      through(physical, aim), through(dome, aim)};
        for (const CameraPtr& camera : cameras) {
            test::Random random;
            int hits = 0;
            EXPECT_EQ(0, test::countAllocations([&] {
                          for (int trial = 0; trial < 60; ++trial) {
                              const float x = random.uniform(2, 98), y = random.uniform(5, 51);
                              // A plane above the camera catches the rays that look backward.
                              Vector point;
                              if (!camera->intersectPlane(x, y, 0, 2, point) &&
                                  !camera->intersectPlane(x, y, 20, 2, point))
                                  continue;
                              ++hits;
                              EXPECT_TRUE(
                                  isNear(mulEach(camera->worldToScreen(point), {1, 1, 0}), {x, y, 0}, 0.05f))
                                  << "camera " << &camera - cameras;
                          }
                      }));
            // Without this count, a camera whose rays met neither plane would skip its trials and
            // pass.
            EXPECT_EQ(hits, 60);
        }
    }
}

TEST_F(OceanCamera, PerspectiveModelsAgreeAndAllRaysTurnWithTheCamera) {
    const Transform turn = Transform::rotation(normalize(Vector(1, 2, 3)), 2);
    for (const float anisotropy : {-1.0f, 1.0f}) {
        physical.anisotropy = anisotropy;
        physical.focus = 0;
        physical.blades = 5;
        // ofType(0) also resets the type that ofType(8) left behind in the preceding round, so the
        // next line sees the physical camera.
        const Vector expected = normalize(ofType(0, pi / 2, turn)->pixelDirection(7, 40));
        EXPECT_TRUE(isNear(through(physical, turn)->pixelDirection(7, 40), expected, 1e-5f));
        EXPECT_TRUE(isNear(ofType(8, pi / 2, turn)->pixelDirection(7, 40), expected, 1e-5f));
    }
    for (const int type : {1, 2, 3, 5, 6, 7, 8, 9})
        for (const float x : {1.0f, 60.0f})
            EXPECT_TRUE(isNear(ofType(type, pi / 4, turn)->pixelDirection(x, 20),
                               turn.transformVector(ofType(type, pi / 4)->pixelDirection(x, 20)), 1e-4f))
                << "type " << type;

    Vector point;
    EXPECT_FALSE(ofType(5, pi / 4)->intersectPlane(1, 20, 20, 2, point))
        << "this pixel misses the mirror ball";
}

TEST_F(OceanCamera, BothPhysicalCamerasShiftTiltAndZoom) {
    physical.shift = {0.1f, -0.2f};
    // One unit of shift is half the width, 50 pixels: 50 + 0.1 * 50 = 55 across and 28 + 0.2 * 50
    // = 38 down.
    EXPECT_TRUE(isNear(through(physical)->worldToScreen({}), {55, 38, 10}, 1e-3f));
    EXPECT_NEAR(through(physical)->worldToScreen({10, 0, 20}).x, 200, 15)
        << "behind the lens, the polar mapping takes over";

    physical.tilt = {0.3f, 0.4f};
    physical.zoom = 2;
    auto& renderers = scene.make<CameraWithParams>(physicalId);
    for (const auto& [name, value] : {std::pair{u"horizontal_shift", 0.1f},
                                      {u"vertical_shift", -0.2f},
                                      {u"lens_horTilt", 0.3f},
                                      {u"lens_tilt", 0.4f},
                                      {u"zoom_factor", 2}})
        renderers.params.addFloat(name, value);
    // Pixel (75, 3) is one step along right and one along up.
    const Vector expected = normalize(Vector(1 - 0.1f, 1 + 0.2f, -(1 + 0.3f + 0.4f)));
    // A zoom of 2 widens the view, so one step is 25 pixels instead of 50. The shift is subtracted
    // from each step, and the tilt adds 0.3 to the depth for the step right and 0.4 for the step
    // up.
    EXPECT_TRUE(isNear(through(physical)->pixelDirection(75, 3), expected, 1e-5f));
    EXPECT_TRUE(isNear(through(renderers)->pixelDirection(75, 3), expected, 1e-5f));

    // An orthographic render is as wide as the zoomed perspective view at the focus distance.
    renderers.params.addFloat(u"focus_distance", 30);
    renderer.params.setInt(cameraType, 0, 7);
    // The shift and tilt still set on this camera do not move the orthographic edge.
    EXPECT_NEAR(hitOf(*through(renderers), 100, 28).x, 30 * 2, 1e-3f);
}

TEST_F(OceanCamera, ViewsThatCannotBeMeshedBecomeDownwardDomes) {
    const Transform level = pitchedUp(pi / 2);
    EXPECT_EQ(sizeOf(ofType(9, toRadians(135), level)), Vector(100, 56, 0));
    EXPECT_EQ(sizeOf(ofType(9, toRadians(142), level)), Vector(126, 126, 0));
    EXPECT_EQ(sizeOf(ofType(9, 2 * pi, level)), Vector(49, 49, 0));
    setup.marginFraction = 0.1f;
    // The margin alone turns the 135-degree view into a dome: this pixel looks straight down at
    // the origin, while in a 100 x 56 image it would lie below the last row. The margin stays set
    // for the dome checks that follow.
    EXPECT_TRUE(isNear(hitOf(*ofType(9, toRadians(135), level), 66.5f, 66.5f), {}, 1e-5f));

    dome.fov = pi;
    EXPECT_EQ(sizeOf(through(dome, level)), Vector(100, 56, 0));
    EXPECT_EQ(sizeOf(through(dome, pitchedUp(pi))), Vector(199, 111, 0));
    dome.fov = 2 * pi;
    EXPECT_EQ(sizeOf(through(dome, level)), Vector(99, 55, 0));
    EXPECT_EQ(through(dome, level)->description.direction, Vector(0, 0, -1));
}

TEST_F(OceanCamera, OrthographicBeatsDomeBeatsCameraTypeBeatsPhysical) {
    renderer.params.setInt(cameraType, 0, 1);
    EXPECT_FALSE(through(physical)->isScreenMappable());
    dome.fov = pi;
    // Row 14 is halfway from the centre to the top edge, so a half-sphere dome looks 45 degrees
    // off there and lands 10 away.
    EXPECT_TRUE(isNear(hitOf(*through(dome), 50, 14), {0, 10, 0}, 1e-4f));
    dome.orthographic = true;
    EXPECT_EQ(through(dome)->pixelDirection(0, 0), Vector(0, 0, -1));
}

TEST_F(OceanCamera, ViewportsAndTheRenderersOverrides) {
    standin::Viewport viewport;
    EXPECT_TRUE(isNear(hitOf(*through(viewport), 100, 28), {10, 0, 0}, 1e-4f));
    viewport.perspective = false;
    viewport.scale = 2;
    EXPECT_NEAR(hitOf(*through(viewport), 100, 28).x, 100, 1e-3f);
    viewport.zoomOverride = 2;
    EXPECT_NEAR(hitOf(*through(viewport), 100, 28).x, 400, 1e-3f);

    // Twice the angle halves the distance at which an orthographic render is measured.
    viewport = {};
    viewport.fov = pi / 4;
    renderer.params.setInt(cameraType, 0, 7);
    renderer.params.addFloat(u"camera_fov", 90);
    renderer.params.addInt(u"camera_overrideFOV", 1);
    // At 90 degrees the half-width equals the distance, as tan(45 degrees) is 1; going from 45 to
    // 90 degrees halves 100 to 50.
    EXPECT_NEAR(hitOf(*through(viewport), 100, 28).x, 50, 1e-3f);

    renderer.params.addInt(u"output_width", 300);
    renderer.params.addInt(u"output_height", 600);
    EXPECT_EQ(sizeOf(through(plain, lookingDown, true)), Vector(1920, 1080, 0));
    renderer.params.addInt(u"output_getsetsfrommax", 0);
    EXPECT_EQ(sizeOf(through(plain, lookingDown, true)), Vector(300, 600, 0));
    // An image in the ratio of 300 to 600 would be taller than wide, so the viewport's ratio comes
    // from the scene's output.
    EXPECT_EQ(sizeOf(through(viewport)), Vector(100, 56, 0));
}

TEST_F(OceanCamera, StereoWidensTheViewToBothEyes) {
    addStereo({});
    // Layout 0 doubles the height, 2 * 56 = 112, while layout 1 below halves it, 56 / 2 = 28.
    EXPECT_EQ(sizeOf(through(plain)), Vector(100, 112, 0));
    addStereo({{u"output_layout", 1}});
    EXPECT_EQ(sizeOf(through(plain)), Vector(100, 28, 0));
    addStereo({{u"output_layout", 2}});
    EXPECT_EQ(through(plain)->description.position, lookingDown.offset);
    addStereo({{u"adjust_resolution", 1}});
    EXPECT_EQ(sizeOf(through(plain)), Vector(100, 56, 0)) << "the renderer doubles the image instead";

    standin::ParamBlock& stereo =
        addStereo({{u"view", 1}, {u"focus_method", 1}, {u"specify_focus", 1}, {u"interocular_method", 1}});
    EXPECT_EQ(through(plain)->description.position, lookingDown.offset) << "the focus distance is missing";
    stereo.addFloat(u"focus_distance", 100);
    const CameraPtr camera = through(plain);
    EXPECT_EQ(sizeOf(camera), Vector(100, 56, 0));
    EXPECT_TRUE(isNear(camera->description.position, {-3, 0, 16}, 1e-4f));
    // That is 90 degrees plus atan(3 / 100), about 1.718 degrees, on either side: 3 is half of
    // eye_distance and 100 the focus distance.
    EXPECT_NEAR(toDegrees(camera->description.fovH), 93.437f, 1e-3f);

    // Half the eyes' distance to the right, and back until the view holds both eyes'.
    addStereo({{u"interocular_method", 2}});
    EXPECT_TRUE(isNear(through(plain)->description.position, {3, 0, 16}, 1e-4f));
}

TEST_F(OceanCamera, DegenerateSettingsGiveNoFalseHits) {
    EXPECT_FALSE(through(scene.make<TriObject>()));
    addStereo({});
    for (const RendParams size : {RendParams{1920, 1080}, {5000, 1}, {1, 3}, {0, -4}}) {
        scene.output = size;
        for (const float fov : {0.0f, -1.0f, 1e-30f, 1e30f, NAN}) {
            for (int type = -1; type <= 10; ++type) {
                // For the 1 x 3 size the camera stands at the origin, in the very plane its rays
                // are tested against.
                const Transform placement = size.height == 3 ? Transform{} : pitchedUp(1);
                dome.fov = fov;
                const CameraPtr camera = type < 0 ? through(dome, placement) : ofType(type, fov, placement);
                EXPECT_GE(std::min(camera->description.width, camera->description.height), 1);
                // Unlike in hitOf(), the start is finite, so a miss passes and the check fails if
                // something infinite or NaN is written. Axes -1 and 3 are out of range on purpose.
                Vector point{};
                for (int axis = -1; axis <= 3; ++axis) camera->intersectPlane(3, 4, 0, axis, point);
                EXPECT_TRUE(isFinite(point)) << "type " << type << ", angle " << fov;
                camera->worldToScreen(point);
            }
        }
    }
}

TEST_F(OceanCamera, RunningOutOfMemoryLeaksNothing) {
    // The node is made once, outside the faults. through() would add a node on each run and so
    // allocate in the scene as well.
    INode& node = scene.addNode(u"Camera", &plain, lookingDown);
    for (int type = 0; type <= 10; ++type) {
        renderer.params.setInt(cameraType, 0, type);
        test::failEachAllocation([&](const test::HeapFault& fault) {
            const CameraPtr camera(createOceanCamera(&node, nullptr, 0, &setup, false, false));
            // No camera is acceptable only if a fault struck; one that was made all the same must
            // project to finite values.
            EXPECT_TRUE(camera ? isFinite(camera->worldToScreen({})) : fault.struck());
        });
    }
}

TEST(PinholeCamera, AllRaysOfAPixelMeetAtTheFocusDistance) {
    RuxUtils::PinholeCamera camera;
    camera.init({1, 2, 3}, {4, 6, 3}, {0, 0, 1});
    test::Random random;
    for (const int blades : {0, 4}) {
        camera.setup({}, 1, 1,
                     {.apertureRadius = 2, .focusDistance = 50, .bladeCount = blades, .centerBias = 0.5f}, 1);
        for (int trial = 0; trial < 20; ++trial) {
            const RuxUtils::LensSample lens{random.uniform(), random.uniform()};
            RuxUtils::CameraRay ray;
            camera.getRay(200, 30, lens, ray);
            const Vector offset = ray.origin - camera.position;
            const float across = std::abs(dot(offset, camera.right)),
                        upward = std::abs(dot(offset, camera.up));
            // Four blades form a square standing on its corner, whose rim has a constant across +
            // upward. A square root would spread points evenly over a round lens, whereas the cube
            // root pushes them outward: u = 0.125 gives 2 * 0.5 = 1.
            EXPECT_NEAR(blades ? across + upward : std::hypot(across, upward), 2 * std::cbrt(lens.u), 1e-4f);

            // Dividing by the dot product makes 50 a depth along the view, not a length along the
            // ray, because the plane of focus is flat.
            const Vector inFocus = ray.origin + ray.direction * (50 / dot(ray.direction, camera.direction));
            // The third value is one over the depth: 1 / 50 = 0.02.
            EXPECT_TRUE(isNear(camera.projectPoint(inFocus), {200, 30, 0.02f}, 0.01f));
            Point2 pixel;
            // This point is out of focus, so finding its pixel takes the same lens sample that
            // made the ray.
            EXPECT_TRUE(camera.mapToScreen(ray.origin + ray.direction * 9.0f, lens, pixel));
            EXPECT_TRUE(isNear(Vector(pixel.x, pixel.y, 0), {200, 30, 0}, 0.01f));
        }
    }
}
