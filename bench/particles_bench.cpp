/*
 * Compares tracing camera rays through a million small spheres in the project's own tree with
 * tracing them in Embree, and collecting ten million points with eight jobs and with one. Both ray
 * scenes take their spheres from one shared list and their directions from traceImages. Scenes and
 * inputs are built before the timed loops.
 */
#include "bench/comparison.h"
#include "tests/support/particle_reader.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <embree3/rtcore.h>

using ZORUtils::ZorKDTree;

namespace {

constexpr float sphereRadius = 0.005f;
constexpr int imageSize = 512;
constexpr Vector eye(0.9f, 0.7f, -1.5f);

const std::vector<Vector>& sphereCentres() {
    static const std::vector<Vector> centres = test::Random().points(1'000'000);
    return centres;
}

/// Calls `trace(direction)` for each pixel, row by row, of a view that the unit cube fills.
template <typename Trace>
void traceImages(benchmark::State& state, Trace trace) {
    // Adding 0.5 aims at the pixel's centre on the plane z = 0. Pixel (0, 0) becomes (0.00098,
    // 0.00098, 0), and less the eye that is about (-0.899, -0.699, 1.5) before normalising.
    for (auto _ : state)
        for (int y = 0; y < imageSize; ++y)
            for (int x = 0; x < imageSize; ++x)
                benchmark::DoNotOptimize(
                    trace(normalize(Vector(x + 0.5f, y + 0.5f, 0.0f) / imageSize - eye)));
}

struct SphereScene : test::ParticleBuilder {
    SphereScene() : ParticleBuilder(ParticleMode::bubbles) {
        test::MemoryParticleReader system(sphereCentres(), sphereRadius);
        collect(system);
        buildParticleTree(shader);
    }
};

struct YardstickScene {
    YardstickScene() {
        const RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
        auto* vertex = static_cast<PointRecord*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4,
                                    sizeof(PointRecord), sphereCentres().size()));
        for (const Vector& centre : sphereCentres()) *vertex++ = {centre, sphereRadius};
        rtcCommitGeometry(geometry);
        // Attaching makes the scene hold its own reference, so the local one can be released. The
        // geometry has to be committed before the scene is.
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    ~YardstickScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }

    unsigned trace(const Vector& direction) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit query{};
        query.ray = {eye.x,       eye.y, eye.z,      0.0f, direction.x, direction.y,
                     direction.z, 0.0f,  largeFloat, ~0u,  0,           0};
        // Embree leaves these fields alone on a miss, so they must be invalid beforehand for trace
        // to return the invalid ID then.
        query.hit.geomID = query.hit.primID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &query);
        return query.hit.primID;
    }

    // Members are initialised in the order of declaration, and the scene needs the device.
    const RTCDevice device = rtcNewDevice("threads=1");
    const RTCScene scene = rtcNewScene(device);
};

const bench::Comparison tracing(
    "sphere_ray_vs_embree", 3.0,
    [](benchmark::State& state) {
        static const SphereScene scene;
        traceImages(state, [](const Vector& direction) {
            ZorKDTree::Ray ray(eye, direction);
            return scene.sphereTree.traceRay(ray);
        });
    },
    [](benchmark::State& state) {
        static const YardstickScene scene;
        traceImages(state, [](const Vector& direction) { return scene.trace(direction); });
    });

bench::Timed collectOn(int jobs) {
    return [jobs](benchmark::State& state) {
        // The static belongs to the one lambda body, so the runs for eight jobs and for one share
        // these points.
        static test::MemoryParticleReader system(test::Random().points(10'000'000));
        const test::ThreadPool pool;
        test::ParticleBuilder scene(ParticleMode::points, jobs);
        for (auto _ : state) {
            scene.collect(system);
            // Releasing stays off the clock, so that only collecting is timed.
            state.PauseTiming();
            scene.releaseParticles();
            state.ResumeTiming();
        }
    };
}

const bench::Comparison collecting("collect_8_vs_1", 0.35, collectOn(8), collectOn(1));

} // namespace
