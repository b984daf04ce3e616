/*
 * Lets the mesher use a renderer camera model by converting at the border: points go from mesher
 * space to the world before the model sees them, and its rays go back. The base class does this
 * for rays and depth, while each subclass supplies the model and chooses how a point becomes a
 * pixel.
 */
#include "3dsMax/ruxo_render_max/cameras/model_cameras.h"

Vector MesherCameraOverModel::worldToScreen(const Vector& point) const {
    const Vector inWorld = description.mesherToWorld.transformPoint(point);
    const Point2 pixel = pixelOf(inWorld);
    // The depth is the straight distance in world units, so it does not turn negative behind the
    // camera.
    return {pixel.x, pixel.y, length(inWorld - description.position)};
}

Vector MesherCameraOverModel::pixelDirection(float x, float y) const {
    RuxUtils::CameraRay ray;
    // The result can be ignored because getRay writes the ray even for a pixel that sees nothing.
    // intersectPlane does check it, and reports no hit there.
    model().getRay(x, y, {}, ray);
    return description.worldToMesher.transformVector(ray.direction);
}

bool MesherCameraOverModel::intersectPlane(float x, float y, float planeHeight, int axis,
                                           Vector& point) const {
    RuxUtils::CameraRay ray;
    if (!model().getRay(x, y, {}, ray)) return false;
    const Transform& toMesher = description.worldToMesher;
    // Starts from the ray's own origin, which the model is free to place away from the camera's
    // position.
    return intersectAxisPlane(toMesher.transformPoint(ray.origin),
                              normalize(toMesher.transformVector(ray.direction)), planeHeight, axis, point);
}

void MesherCameraPhysical::setup(const CameraDescription& camera, const PhysicalCameraParams& params) {
    // Tilt leans the up and right axes toward the view, and shift moves the view direction
    // sideways. A horizontal tilt of 0.1 adds a tenth of the direction to right, so the axes need
    // not stay perpendicular or of length 1.
    const CameraFrame bent = {
        .position = camera.position,
        .direction =
            camera.direction - camera.right * params.shiftHorizontal - camera.up * params.shiftVertical,
        .up = camera.up + camera.direction * params.tiltVertical,
        .right = camera.right + camera.direction * params.tiltHorizontal,
    };
    description = camera;
    description.setFrame(bent, camera.worldToMesher);
    // Built from the description after it took the bent frame, so that the fallback and the lens
    // share the same axes.
    fallbackMapping = {description, camera.fovH, camera.fovV};
    lens.setFrame(bent);
    lens.setup(ImageSize(camera), camera.fovH, camera.pixelAspect, params.aperture, params.zoom);
}

Point2 MesherCameraPhysical::pixelOf(const Vector& point) const {
    Point2 pixel;
    return lens.mapToScreen(point, {}, pixel) ? pixel : fallbackMapping.project(point - description.position);
}

MesherCameraRuxoOverride::MesherCameraRuxoOverride(const CameraDescription& aim,
                                                   std::unique_ptr<RuxUtils::Camera> model,
                                                   std::unique_ptr<MapToScreenApproximator> approximator,
                                                   bool screenMappable)
    : camera(std::move(model)), approximator(std::move(approximator)), screenMappable(screenMappable) {
    description = aim;
    // `model` has been moved from by now, so the member is used. It must not be null.
    camera->setFrame(aim.frame());
}

Point2 MesherCameraRuxoOverride::pixelOf(const Vector& point) const {
    if (approximator) return approximator->project(normalize(point - description.position));
    Point2 pixel;
    // The result is ignored: a point that the model does not see still yields whatever pixel the
    // model wrote.
    camera->mapToScreen(point, {}, pixel);
    return pixel;
}
