#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "tests/support/frames.h"
#include "volume/volume_shader.h"

#include <map>
#include <string>

// Volume shaders with known contents, for tests that link `volume`:
//
//     test::Volume smoke({10, 4, 4}, test::uniform(0.25f));
//     test::Lamp lamp;
//     const test::Composite seen = test::march(smoke, test::alongX(smoke), lamp);

namespace test {

using ColorField = std::function<Color(const Vector&)>;

/// A ramp of `rampSize` entries from a function of the value, 0 to 1.
template <typename Function>
auto makeRamp(Function function) {
    std::vector<decltype(function(0.0f))> ramp(rampSize);
    for (int i = 0; i < rampSize; ++i) ramp[i] = function(static_cast<float>(i) / rampSize);
    return ramp;
}

/// White smoke that halves the light in one cell of density 1, with everything that blurs a closed form off:
/// jitter, the light cache and the two transparency thresholds. Its sampler is the trilinear one.
template <typename Shader>
class VolumeOf : public Shader {
public:
    using Shader::flags, Shader::params, Shader::resolution, Shader::setChannel, Shader::setGridSize;

    explicit VolumeOf(const Vec3i& size, const ScalarField& smoke = nullptr) {
        flags = ShaderFlag::diffuse;
        params.sampler = SamplerKind::trilinear;
        params.simpleColor = Color(1.0f);
        params.skipTransp = params.stopTransp = 0.0f;
        params.rendStep = params.rendShadStep = 0.5f;
        setGridSize(size);
        if (smoke) bind(ChannelSlot::opacity, smoke);
    }

    void bind(ChannelSlot slot, const ScalarField& field) {
        setChannel(nullptr, slot, makeGrid(resolution, field));
        params.channelMask.set(maskOf(slot) &
                               SampleMask{SampleFlag::emission, SampleFlag::diffuse, SampleFlag::colors});
    }

    /// The fire's colour is `hottest` times the heat, which runs from 0 to 1.
    void setFire(FireOpacityMode mode, const ScalarField& heat, const Color& hottest) {
        flags.set(ShaderFlag::emission);
        params.fireOpacityMode = mode;
        bind(ChannelSlot::emission, heat);
        fireColors = makeRamp([&](float value) { return hottest * value; });
        this->emissionColorTable = fireColors.data();
    }

    /// The fire's extinction per cell is `hottest`, which is negative, times the heat.
    void setFireExtinction(float hottest) {
        fireExtinctions = makeRamp([&](float value) { return hottest * value; });
        this->emissionExtinctionTable = fireExtinctions.data();
    }

    void place(const Transform& gridToWorld) {
        this->setTransforms(gridToWorld.inverse(), gridToWorld.inverse(), Transform::identity());
    }

    AColor SampleTexture(TextureMap map, const Vector&, const Vector& gridPoint) const override {
        return {maps.at(map)(gridPoint), 1.0f};
    }
    bool hasTexture(TextureMap map) const override { return maps.contains(map); }
    Vector getVelocity(const Vector& gridPoint) const override {
        return velocity ? velocity(gridPoint) : Vector{};
    }

    RuxUtils::ProgressCallback* getProgressCallback() override { return progressCallback; }
    void progressSetText(const char* text) override { progressTexts.emplace_back(text); }
    bool progressUpdate(int64_t, int64_t) override { return updatesBeforeStop-- <= 0; }
    void progressEnd() override { ++progressEnds; }

    /// Texture maps, as functions of the grid point.
    std::map<TextureMap, ColorField> maps;
    test::VectorField velocity;

    RuxUtils::ProgressCallback* progressCallback = nullptr;
    int64_t updatesBeforeStop = INT64_MAX;
    std::vector<std::string> progressTexts;
    int progressEnds = 0;

private:
    std::vector<Color> fireColors;
    std::vector<float> fireExtinctions;
};
using Volume = VolumeOf<VolumeShader>;

/// Light that is a function of the grid point, and casts no shadows.
class Lamp : public Illuminator {
public:
    explicit Lamp(const Color& color = Color(1.0f)) : light([color](const Vector&) { return color; }) {}
    explicit Lamp(ColorField light) : light(std::move(light)) {}

    Color illuminate(const Vector& gridPoint, const Color& filter, LightSampleList*,
                     RuxUtils::LightingResult*) override {
        ++calls;
        return light(gridPoint) * filter;
    }
    int getLightCount() override { return diffuseDepth; }
    void setVolumeShader(VolumeShader* volume) override {
        shader = volume;
        rayState.set(RayState::startsInVolume, volume == leftVolume);
    }

    ColorField light;
    int diffuseDepth = 0;
    /// The volume in which the ray starts, if any.
    const VolumeShader* leftVolume = nullptr;
    int calls = 0;
};

/// A cutter: the cube from -1 to 1, of six faces.
class CubeCutter : public ZORUtils::ZorKDTree {
public:
    CubeCutter() {
        if (!build(6, Mode::boxes, Threads::one)) throw std::bad_alloc();
    }

    Box getBBox(int face) const override {
        Box box{Vector(-1.0f), Vector(1.0f)};
        box.pmin[face / 2] = box.pmax[face / 2] = sideOf(face);
        return box.widened(1e-5f);
    }

    HitKind intersectObject(int face, Ray& ray, float) const override {
        const float speed = ray.direction[face / 2];
        if (speed == 0.0f) return HitKind::none;
        const float t = (sideOf(face) - ray.origin[face / 2]) / speed;
        if (!(t > ray.tmin && t < ray.tmax) || !getBBox(face).contains(ray.at(t))) return HitKind::none;
        ray.tmax = t;
        return speed * sideOf(face) < 0.0f ? HitKind::front : HitKind::back;
    }

    Vector getNormal(int face, const Ray&) const override {
        Vector normal{};
        normal[face / 2] = sideOf(face);
        return normal;
    }

    /// Cuts `volume` by the cube as `cubeToWorld` places it.
    void cut(VolumeShader& volume, const Transform& cubeToWorld) {
        volume.cutterTree = this;
        volume.setGizmoTransform(cubeToWorld, cubeToWorld);
    }

private:
    static float sideOf(int face) { return face % 2 == 0 ? -1.0f : 1.0f; }
};

/// Through the middle of the grid, from face to face.
inline GridRay alongX(const VolumeShader& volume) {
    const Vector size = volume.resolution.toVector();
    return {{0.0f, size.y / 2, size.z / 2}, {1.0f, 0.0f, 0.0f}, 0.0f, size.x};
}

inline RaySegment startSegment(VolumeShader& volume, const GridRay& ray,
                               Flags<SegmentFlag> kind = SegmentFlag::shading) {
    RaySegment segment;
    volume.initRaySegment(segment, ray, true);
    segment.flags = kind;
    return segment;
}

struct Composite {
    Color color{};
    Color transparency{1.0f};
    int layers = 0;
};

/// Composites the layers of one ray, as a renderer does. Steps are lit only if the march itself lights them.
inline Composite march(VolumeShader& volume, const GridRay& ray, Illuminator& illuminator,
                       Flags<SegmentFlag> kind = SegmentFlag::shading, float time = 0.0f) {
    RaySegment segment = startSegment(volume, ray, kind);
    Composite seen;
    for (; volume.marchRay(segment, illuminator, time, seen.layers == 0, nullptr); ++seen.layers) {
        seen.color += seen.transparency * segment.stepColour;
        seen.transparency *= segment.stepOpacity.complement();
    }
    return seen;
}

} // namespace test
