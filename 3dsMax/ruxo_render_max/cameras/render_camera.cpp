/*
 * Builds the mesher camera that matches a renderer camera type. A short-lived CameraFactory holds
 * the inputs, and its `create` picks a ray model, which the wrapping methods join with an optional
 * screen approximator into one override camera. Box and cube strip skip the models and get a
 * square dome, as does a panorama that a probe finds looking behind itself. Models are made with
 * plain `new` and pass into unique_ptr on their way through the wrapping methods.
 */
#include "3dsMax/ruxo_render_max/cameras/render_camera.h"

#include "3dsMax/ruxo_render_max/cameras/default_camera.h"
#include "3dsMax/ruxo_render_max/cameras/dome_camera.h"
#include "3dsMax/ruxo_render_max/cameras/model_cameras.h"

using namespace RuxUtils;

namespace {

/// How much wider than the lens's own angles a fish-eye is taken to see.
constexpr float fishEyeWidening = 1.5f;

// Keeps references to the caller's description, options and set-up, so it must not outlive the
// call that made it. It is initialised by position, which makes the order of the first four fields
// matter.
struct CameraFactory {
    MesherCamera* create() const;
    MesherCamera* createPanorama() const;
    MesherCamera* createDome(double side) const;
    Camera* newOrthographicModel() const;
    Camera* newPerspectiveModel() const;
    bool seesBehindItself(const Camera& model) const;

    // Both take over their arguments, which are null when memory was short.
    MesherCamera* wrap(Camera* model) const { return wrap(std::unique_ptr<Camera>(model), {}); }
    MesherCamera* wrapApproximated(Camera* model, MapToScreenApproximator* approximator) const;
    MesherCamera* wrap(std::unique_ptr<Camera> model,
                       std::unique_ptr<MapToScreenApproximator> approximator) const;

    RenderCameraType type;
    const CameraDescription& camera;
    const RenderCameraOptions& options;
    const MesherCameraSetup& setup;
    // Built from `camera`, so it has to stay declared after it.
    const ImageSize size{camera};
};

MesherCamera* CameraFactory::create() const {
    using Cylinder = MapToScreenApproximatorCylinder;
    using Sphere = MapToScreenApproximatorSphere;
    const float fovH = camera.fovH, fovV = camera.fovV;

    switch (type) {
    // SphereCamera computes its own mapToScreen, so it goes without an approximator; the cylinder,
    // fish-eye, warped sphere and panorama models define none and are paired with one.
    case RenderCameraType::spherical: return wrap(new SphereCamera(size, fovH));
    case RenderCameraType::cylindricalPoint:
        return wrapApproximated(new CylindricCamera(size, fovH, fovV, true, 0.0f),
                                new Cylinder(camera, fovV, false));
    case RenderCameraType::cylindricalOrtho:
        // The option is passed on unconverted: 45 makes the cylinder 45 world units high.
        return wrapApproximated(new CylindricCamera(size, fovH, fovV, false, options.fovVDegrees),
                                new Cylinder(camera, options.fovVDegrees, true));
    case RenderCameraType::box: return createDome(camera.width);
    case RenderCameraType::fishEye:
        return wrapApproximated(new FishEyeCamera(size, fovH, fovV, options.mirror, 0.0f),
                                new Sphere(camera, fishEyeWidening * fovH, fishEyeWidening * fovV));
    case RenderCameraType::warpedSpherical:
        return wrapApproximated(new WarpedSphereCamera(size, fovH, fovV), new Sphere(camera, fovH, fovV));
    case RenderCameraType::orthographic: return wrap(newOrthographicModel());
    case RenderCameraType::perspective: return wrap(newPerspectiveModel());
    case RenderCameraType::panorama: return createPanorama();
    case RenderCameraType::cubeStrip: return createDome(3.0 * camera.height);
    // `standard` has no case of its own and ends up here too.
    default: return createDefaultMesherCamera(camera);
    }
}

// Probes a model on the stack first, and copies it to the heap only if the panorama is kept.
MesherCamera* CameraFactory::createPanorama() const {
    const float fovV = toRadians(options.fovVDegrees);
    const PanoramaCamera model(size, camera.fovH, fovV);
    // Takes the pixels per radian of the larger side over the larger angle and stretches them to
    // nearly half a turn: 100 pixels for 90 degrees give a dome side of about 200.
    if (seesBehindItself(model))
        return createDome(almostPi / std::max(fovV, camera.fovH) * std::max(size.width, size.height));
    return wrapApproximated(new PanoramaCamera(model),
                            new MapToScreenApproximatorSphere(camera, camera.fovH, fovV));
}

/// Probes the top and bottom rows of the margin that the mesher adds around the image.
bool CameraFactory::seesBehindItself(const Camera& model) const {
    // Keeps the probe short whatever the mesher asks for.
    constexpr float widestMargin = 1 << 20;
    // Besides its share of each side, the margin takes a tenth of the width and height together.
    constexpr int64_t baseMarginDivisor = 10;
    const int64_t baseMargin = (int64_t{camera.width} + camera.height) / baseMarginDivisor;
    const auto marginOf = [&](float side) {
        // At 640 by 480 the base margin is 112, so a fraction of 0.1 gives 176 columns and 160
        // rows. Limiting the float before the cast matters, as converting one beyond the integer's
        // range is undefined.
        return static_cast<int64_t>(clampOrLow(side * setup.marginFraction + static_cast<float>(baseMargin),
                                               -widestMargin, widestMargin));
    };

    const int64_t marginX = marginOf(size.width), marginY = marginOf(size.height);
    for (const int64_t y : {-marginY, camera.height + marginY}) {
        // A strongly negative margin leaves this range empty, and the answer is then false.
        for (int64_t x = -marginX; x <= camera.width + marginX; ++x) {
            CameraRay ray;
            // The result can be ignored, because the panorama's getRay returns true for every
            // pixel. The empty lens sample stands for the lens's centre.
            model.getRay(static_cast<double>(x), static_cast<double>(y), {}, ray);
            // A negative cosine means more than 90 degrees off the axis. Comparing with the
            // model's own direction makes the answer independent of where the camera points.
            if (dot(ray.direction, model.direction) < 0.0f) return true;
        }
    }
    return false;
}

MesherCamera* CameraFactory::createDome(double side) const {
    auto* dome = new MesherCameraRuxoDome;
    if (dome) dome->setup(turnedDownward(camera, options.axis, side, side));
    return dome;
}

Camera* CameraFactory::newOrthographicModel() const {
    // A given width replaces the whole product, zoom included. Otherwise 90 degrees at distance
    // 100 and zoom 1 give 200 world units, and a 640 by 480 image with square pixels is then 150
    // high.
    const float width =
        options.orthoWidth.value_or(std::tan(camera.fovH * 0.5f) * 2.0f * options.distance * options.zoom);
    return new OrthoCamera(size, width, width * size.height / (size.width * camera.pixelAspect));
}

Camera* CameraFactory::newPerspectiveModel() const {
    auto* model = new PinholeCamera;
    // The default aperture has radius 0, so every ray leaves from the camera's position.
    if (model) model->setup(size, camera.fovH, camera.pixelAspect, {}, 1.0f);
    return model;
}

MesherCamera* CameraFactory::wrapApproximated(Camera* model, MapToScreenApproximator* approximator) const {
    // Takes ownership before the test below, so that the early return frees the model.
    std::unique_ptr<Camera> ownedModel(model);
    if (model && !approximator) return nullptr;
    // A null model goes on too: `wrap` then answers with the default camera and the approximator
    // is freed.
    return wrap(std::move(ownedModel), std::unique_ptr<MapToScreenApproximator>(approximator));
}

MesherCamera* CameraFactory::wrap(std::unique_ptr<Camera> model,
                                  std::unique_ptr<MapToScreenApproximator> approximator) const {
    if (!model) return createDefaultMesherCamera(camera);
    // Goes by type and not by whether there is an approximator: the warped sphere has one and
    // still passes false.
    const bool screenMappable =
        type != RenderCameraType::spherical && type != RenderCameraType::warpedSpherical;
    return new MesherCameraRuxoOverride(camera, std::move(model), std::move(approximator), screenMappable);
}

} // namespace

MesherCamera* createMesherRenderCamera(RenderCameraType type, const CameraDescription& description,
                                       const RenderCameraOptions& options, const MesherCameraSetup& setup) {
    return CameraFactory{type, description, options, setup}.create();
}
