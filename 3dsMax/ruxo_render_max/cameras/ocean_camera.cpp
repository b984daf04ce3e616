/*
 * Builds the camera through which the ocean mesher sees the scene. A camera node or a viewport is
 * first read into a View, which the renderer's own output settings may then change. From that
 * comes a CameraDescription in world and mesher space, adjusted for stereo and usually reduced to
 * a small image. The last step picks the camera class, by projection, camera object and renderer
 * camera type in that order.
 */
#include "3dsMax/ruxo_render_max/cameras/default_camera.h"
#include "3dsMax/ruxo_render_max/cameras/dome_camera.h"
#include "3dsMax/ruxo_render_max/cameras/physical_params.h"
#include "3dsMax/ruxo_render_max/cameras/render_camera.h"
#include "3dsMax/ruxo_render_max/cameras/stereo.h"
#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/host_params.h"
#include "platform/host/viewport.h"

namespace {

constexpr ClassId domeCameraId{0x1D04418D, 0x4E486C84};
// Index of z in the host's world. The mesher's own up axis arrives in MesherCameraSetup and may
// differ.
constexpr int worldUpAxis = 2;
/// The image width on which the mesher works, unless it asks for the render's own.
constexpr int32_t mesherWidth = 100;

/// What the scene is seen through: a camera node or a viewport.
struct View {
    /// Null for a viewport.
    CameraObject* camera = nullptr;
    Matrix3 toWorld = Matrix3::identity();
    // Horizontal, in radians.
    float fov = 0.0f;
    bool orthographic = false;
    bool physical = false;
    // Keeps its defaults for a camera node that neither physical reader recognises.
    PhysicalCameraParams lens{};
    // The width that the view spans, set only for an orthographic viewport.
    std::optional<float> orthoWidth{};
};

// Empty when the node's object is not a camera.
std::optional<View> viewOf(const INode& node, Ticks time) {
    Object* object = baseObjectOf(&node);
    if (!object || object->superClassId() != SuperClassId::camera) return {};
    auto& camera = static_cast<CameraObject&>(*object);
    View view{&camera, node.objectTransform(time), camera.fieldOfView(time), camera.isOrthographic()};
    // The renderer's physical camera is tried first, and the host's reader runs only when that one
    // declines.
    view.physical = readRendererPhysicalCamera(time, camera, view.lens) ||
                    readHostPhysicalCamera(time, camera, view.lens);
    return view;
}

View viewOf(ViewExp& viewport) {
    constexpr float orthoWidthAtUnitZoom = 400.0f;

    View view{nullptr, viewport.viewTransform().inverse(), viewport.fieldOfView(), !viewport.isPerspective()};
    const void* zoomOverride =
        viewport.acceptsCommands() ? viewport.execute(ViewExp::Command::getZoomOverride) : nullptr;
    // An override is used as it stands, while the magnification is inverted: 2 gives a zoom of
    // 0.5, and with it an orthographic width of 200.
    view.lens.zoom =
        zoomOverride ? *static_cast<const float*>(zoomOverride) : 1.0f / viewport.magnification();
    view.lens.aperture.focusDistance = viewport.focalDistance();
    if (view.orthographic) view.orthoWidth = view.lens.zoom * orthoWidthAtUnitZoom;
    return view;
}

/// Lets the renderer's own image size and field of view replace the host's.
void applyRendererOutputSettings(bool useRendererOutputSize, View& view, RendParams& size) {
    HostRenderer* renderer = hostCore().currentRenderer();
    const auto width = readIntParam(renderer, u"output_width");
    const auto height = readIntParam(renderer, u"output_height");
    // A missing output_getsetsfrommax does not compare equal to 0, so the host's size then stays.
    if (useRendererOutputSize && width && height && readIntParam(renderer, u"output_getsetsfrommax") == 0)
        size = {*width, *height};

    const auto degrees = readFloatParam(renderer, u"camera_fov");
    // Here a missing flag counts as 0, which keeps the host's field of view.
    if (!degrees || readIntParam(renderer, u"camera_overrideFOV").value_or(0) == 0) return;
    const float fov = toRadians(*degrees);
    // Has to come before view.fov is replaced, as it needs the old angle. Narrowing a viewport
    // from 0.8 to 0.4 doubles its focus distance; a camera node keeps its own.
    if (!view.camera) view.lens.aperture.focusDistance *= view.fov / fov;
    view.fov = fov;
}

CameraDescription describe(const View& view, const RendParams& size, const Transform& worldToMesher) {
    const Matrix3& toWorld = view.toWorld;
    CameraDescription camera;
    // A host camera looks along its negative z axis, with y up and x to the right.
    camera.setFrame({toWorld.offset, -toWorld.axis[2], toWorld.axis[1], toWorld.axis[0]}, worldToMesher);
    camera.setTransform(worldToMesher);
    camera.width = toPixelCount(size.width);
    camera.height = toPixelCount(size.height);
    // Needs the width and height set above, since fovV is derived from them. toPixelCount keeps
    // both at 1 or more, so it is always derived.
    camera.setFovH(view.fov);
    camera.pixelAspect = hostCore().renderPixelAspect();

    StereoSceneTreeEnum stereo;
    hostCore().enumerateNodes(stereo);
    // Stereo adjusts the camera in place, so it waits until the frame, size and angles are filled
    // in.
    if (stereo.settings.enabled)
        applyStereoAdjustment(stereo.settings, camera, view.lens.aperture.focusDistance);
    return camera;
}

/// A dome whose view of the ocean falls apart in the image cannot be meshed, and is replaced by one that
/// looks down, with pixels of about the same angle.
MesherCamera* createDomeCamera(const View& view, const CameraDescription& camera, int oceanAxis) {
    auto* dome = new MesherCameraRuxoDome;
    if (!dome) return nullptr;
    const auto flip = readIntParam(view.camera, u"flip_x");
    const bool flipX = flip.value_or(0) != 0;
    // flip_y counts only when the camera also has a flip_x parameter.
    const bool flipY = flip && readIntParam(view.camera, u"flip_y").value_or(0) != 0;
    dome->setup(camera, flipX, flipY);
    if (hasContiguousPlaneCoverage(*dome, oceanAxis, 0.0f)) return dome;

    const ImageSize size(camera);
    const float growth = 2.0f * almostPi / view.fov;
    // The probe above works in mesher space and takes the mesher's axis, but the new frame is set
    // in the world, hence worldUpAxis. Calling setup again replaces all that the first call
    // stored.
    dome->setup(turnedDownward(camera, worldUpAxis, size.width * growth, size.height * growth), flipX, flipY);
    return dome;
}

MesherCamera* createPhysicalCamera(const View& view, const CameraDescription& camera) {
    auto* physical = new MesherCameraPhysical;
    if (physical) physical->setup(camera, view.lens);
    return physical;
}

MesherCamera* createMesherCameraForMode(const View& view, const CameraDescription& camera,
                                        const MesherCameraSetup& setup) {
    const RenderCameraOptions options = {view.lens.aperture.focusDistance,
                                         view.lens.zoom,
                                         view.orthoWidth,
                                         worldUpAxis,
                                         toDegrees(camera.fovV),
                                         {}};
    // A renderer without this parameter counts as type 0.
    const RenderCameraType type{readIntParam(hostCore().currentRenderer(), u"camera_type").value_or(0)};

    // The order decides: an orthographic view ignores the camera type, a dome camera object wins
    // over the renderer's type, and a non-standard type wins over a physical camera's lens.
    if (view.orthographic)
        return createMesherRenderCamera(RenderCameraType::orthographic, camera, options, setup);
    if (view.camera && view.camera->ClassID() == domeCameraId)
        return createDomeCamera(view, camera, setup.upAxis);
    if (type != RenderCameraType::standard) return createMesherRenderCamera(type, camera, options, setup);
    return view.physical ? createPhysicalCamera(view, camera) : createDefaultMesherCamera(camera);
}

} // namespace

MesherCamera* createOceanCameraForRuxo(INode* cameraNode, ViewExp* viewport, Ticks time,
                                       const MesherCameraSetup* setup, bool keepResolution,
                                       bool useRendererOutputSize) {
    if (!setup || (!cameraNode && !viewport)) return nullptr;
    // With both given, the node wins. A node that is not a camera yields null and does not fall
    // back to the viewport.
    std::optional<View> view = cameraNode ? viewOf(*cameraNode, time) : viewOf(*viewport);
    if (!view) return nullptr;

    RendParams size = hostCore().renderParams();
    // Must precede describe, which reads both the view and the size that this may change.
    applyRendererOutputSettings(useRendererOutputSize, *view, size);
    CameraDescription camera = describe(*view, size, setup->worldToMesher);
    if (!keepResolution) {
        // Copies the full sides before the width is overwritten. 1920 by 1080 becomes 100 by 56,
        // with 56.25 truncated. fovV stays as derived from the full size, so this rounding does
        // not alter it.
        const ImageSize full(camera);
        camera.width = mesherWidth;
        camera.height = toPixelCount(full.height / full.width * mesherWidth);
    }
    return createMesherCameraForMode(*view, camera, *setup);
}
