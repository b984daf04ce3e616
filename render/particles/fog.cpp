#include "foundation/ruxutils/text.h"
#include "render/particles/particle_core.h"

#include <numbers>

namespace {

using RuxUtils::ProgressCallback;

constexpr int messageSize = 1024;

/// The samples [first, end) of a particle's path.
struct SampleRange {
    int32_t first, end;
};

/// Adds particles to a grid of zeros. Cell (i, j, k) lies at grid point (i, j, k).
class FogSplatter {
public:
    FogSplatter(GridChannelData<float>& grid, const VolumeShader& shader, float voxelSize,
                float densityMultiplier)
        : cells(grid.cells.data()), res(grid.res), params(shader.params),
          worldToGrid(shader.getTransformAtTime(0.0f)), voxelSize(voxelSize),
          fullDensity(-densityMultiplier / shader.params.smokeExtinction) {}

    /// A moving particle is shared among one sample for each cell that it travels.
    void addParticle(const Vector& position, const Vector& velocity, float size) {
        const float radius = size / voxelSize;
        const float density = sqr(radius) / (sqr(radius) + 1.0f) * fullDensity;
        const Vector center = worldToGrid.transformPoint(position);
        if (!params.motionBlurOn) return addShell(center, radius, density);

        const Vector perFrame = worldToGrid.transformVector(velocity * params.velMult);
        const Vector path = perFrame * params.shutterLength;
        const float samples = std::ceil(length(path));
        if (!(double{samples} <= INT32_MAX)) return;
        const float count = std::max(samples, 1.0f);
        const Vector start = center + perFrame * (params.shutterCentre - params.shutterLength * 0.5f);
        const Vector step = path / count;
        const SampleRange range = samplesNearGrid(start, step, static_cast<int32_t>(count), radius);
        for (int32_t i = range.first; i < range.end; ++i)
            addShell(start + step * static_cast<float>(i), radius, density / count);
    }

    /// The range of the values that cells have had.
    float lowest = 0.0f;
    float highest = 0.0f;

private:
    /// Leaves out the samples that cannot touch a cell, so that a stray velocity costs no more than
    /// crossing the grid.
    SampleRange samplesNearGrid(const Vector& start, const Vector& step, int32_t count, float radius) const {
        const double reach = radius + 2.0;
        double first = 0.0, end = count;
        for (int axis = 0; axis < 3; ++axis) {
            if (step[axis] == 0.0f) continue;
            const double atLow = (-reach - start[axis]) / step[axis];
            const double atHigh = (res[axis] + reach - start[axis]) / step[axis];
            first = std::max(first, std::min(atLow, atHigh));
            end = std::min(end, std::max(atLow, atHigh) + 1.0);
        }
        return {saturateToInt(first), saturateToInt(end)};
    }

    /// The density peaks on the sphere and falls to nothing a cell away from it, or at the sphere's box.
    void addShell(const Vector& center, float radius, float density) {
        Vec3i low, high;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::max(saturateToInt(center[axis] - radius), 0);
            high[axis] = std::min(saturateToInt(center[axis] + radius), res[axis] - 1);
        }
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y) {
                float* const row = cells + res.indexOf({0, y, z});
                for (int32_t x = low.x; x <= high.x; ++x) {
                    const float offShell = std::abs(length(Vec3i(x, y, z).toVector() - center) - radius);
                    if (offShell < 1.0f) addToCell(row[x], (1.0f - offShell) * density);
                }
            }
    }

    void addToCell(float& cell, float density) {
        cell += density;
        lowest = std::min(lowest, cell);
        highest = std::max(highest, cell);
    }

    float* const cells;
    const Vec3i res;
    const VolumeShaderParams& params;
    const Transform worldToGrid;
    const float voxelSize;
    /// The density of a particle much larger than a cell.
    const float fullDensity;
};

/// Shows the fog's build on a callback, which may be null, until the end of the scope.
class FogProgress {
public:
    FogProgress(ProgressCallback* callback, const char* name, const Vec3i& res, int32_t particles)
        : callback(callback) {
        if (!callback) return;
        char text[messageSize];
        RuxUtils::safeSnprintf(text, messageSize, "Particle Shader %s - Building Fog (%dx%dx%d voxels)", name,
                               res.x, res.y, res.z);
        callback->setText(text);
        callback->setAbort(0);
        callback->setTotal(particles);
        callback->setProgress(0);
        callback->begin();
        callback->update();
    }
    FogProgress(const FogProgress&) = delete;
    FogProgress& operator=(const FogProgress&) = delete;
    ~FogProgress() {
        if (callback) callback->end();
    }

    /// Now and then shows how far the splat is. True asks it to stop.
    bool stopsAfter(int64_t particle) {
        constexpr int particlesPerUpdate = 100;

        if (!callback || particle % particlesPerUpdate != 0) return false;
        callback->setProgress(static_cast<int>(particle));
        callback->update();
        return aborted();
    }

    bool aborted() const { return callback && callback->getAbort() != 0; }

private:
    ProgressCallback* const callback;
};

void splatRawParticles(ParticleShaderCommon& core, const VolumeShader& shader, float densityMultiplier,
                       FogProgress& progress) {
    GridChannelProxy<float>& grid = core.fogDensity;
    FogSplatter splatter(*grid.data, shader, core.fogVoxelSize, densityMultiplier);
    for (int64_t i = 0; i < core.rawSizes.count(); ++i) {
        const Vector velocity = core.rawVelocities.empty() ? Vector{} : core.rawVelocities[i];
        splatter.addParticle(core.rawPositions[i], velocity, core.rawSizes[i]);
        if (progress.stopsAfter(i)) break;
    }
    grid.min = grid.data->min = splatter.lowest;
    grid.max = grid.data->max = splatter.highest;
}

void announceFog(const char* name, float voxelSize, int32_t particles, ProgressCallback* callback) {
    char text[messageSize];
    RuxUtils::safeSnprintf(text, messageSize, "Particle Shader %s - Fog Voxel Size:%f Particles:%d", name,
                           voxelSize, particles);
    logMessage("%s", text);
    if (callback) callback->printInfo("%s", text);
}

void reportNoRoomForFog(const char* name, double cellCount, ProgressCallback* callback) {
    constexpr double bytesPerMegabyte = 1 << 20;

    char text[messageSize];
    RuxUtils::safeSnprintf(
        text, messageSize,
        "Particle Shader %s - Insufficient Memory! Trying to allocate %.1fMB, Fog disabled.", name,
        cellCount * sizeof(float) / bytesPerMegabyte);
    logMessage("%s", text);
    if (callback) callback->printError("%s", text);
}

void allocateFogLightCache(VolumeShader& shader, const char* name) {
    if (!shader.flags.has(ShaderFlag::lightCache) || !shader.lightCache) return;
    if (shader.lightCache->allocateGridLightCache(shader, shader.resolution)) return;
    shader.flags.clear(ShaderFlag::lightCache);
    logMessage("Particle Shader %s - Insufficient Memory for Volume Light Cache! Fog Light Cache disabled.",
               name);
}

/// The cells of a fog grid: one more on each axis than cover the extent.
struct FogCells {
    Vec3i res;
    /// The product of the three, which may be beyond any index.
    double count = 1.0;
    /// Whether every axis has a size and fits an index.
    bool fits = true;
};

FogCells countFogCells(const Vector& extent, float voxelSize) {
    FogCells cells;
    for (int axis = 0; axis < 3; ++axis) {
        const bool measurable = voxelSize > 0.0f && extent[axis] > 0.0f;
        const double along = measurable ? std::ceil(double{extent[axis]} / voxelSize) + 1.0 : HUGE_VAL;
        cells.fits = cells.fits && along <= INT32_MAX;
        cells.count *= along;
        cells.res[axis] = saturateToInt(along);
    }
    return cells;
}

/// The fog is smoke that halves the light in a cell of density 1. Its shadow rays step three cells at a time.
void setFogShading(VolumeShader& shader, float renderStep, bool scalesTransmittance) {
    constexpr float shadowStep = 3.0f;
    constexpr float faintestOpacity = 0.001f;
    shader.flags.clear(ShaderFlag::identityTransforms);
    shader.flags.set(ShaderFlag::diffuse);
    shader.flags.set(ShaderFlag::scaleTransmittance, scalesTransmittance);
    shader.params.rendStep = renderStep;
    shader.params.rendShadStep = shadowStep;
    shader.params.smokeExtinction = -std::numbers::ln2_v<float>;
    shader.params.skipTransp = faintestOpacity;
}

} // namespace

void ParticleShaderCommon::setupFogGrid(VolumeShader& shader, float voxelSize, float renderStep) {
    fogVoxelSize = voxelSize;
    bounds.pmax += Vector(1.0f);

    const Vector extent = bounds.size();
    const FogCells cells = countFogCells(extent, voxelSize);
    fogCellCount = cells.count;
    // A grid without cells tells `buildFog` to give up.
    shader.setGridSize(cells.fits ? cells.res : Vec3i{});
    setFogShading(shader, renderStep, liquidShader && shader.flags.has(ShaderFlag::atmospheric));
    if (!cells.fits) return;

    const Transform scale = Transform::scaling(divEach(cells.res.toVector(), extent));
    const Transform worldToGrid = Transform::translation(-bounds.pmin).then(scale);
    shader.setTransforms(worldToGrid, worldToGrid, scale);
}

bool ParticleShaderCommon::buildFog(VolumeShader& shader, const char* name, float densityMultiplier,
                                    ProgressCallback* callback, bool withTransparencyMap, int mapThreads) {
    const int32_t particles = saturateToInt(static_cast<double>(rawSizes.count()));
    announceFog(name, fogVoxelSize, particles, callback);
    if (shader.resolution == Vec3i{} || !fogDensity.allocate(shader.resolution)) {
        fogDensity.release();
        reportNoRoomForFog(name, fogCellCount, callback);
        return false;
    }

    FogProgress display(callback, name, shader.resolution, particles);
    splatRawParticles(*this, shader, densityMultiplier, display);
    shader.setChannel(nullptr, ChannelSlot::opacity, fogDensity);
    shader.channelRemap[ChannelSlot::opacity] = {};
    // The blur is in the grid now.
    shader.params.motionBlurOn = false;

    if (withTransparencyMap && !display.aborted()) shader.buildTransparencyMap(mapThreads);
    allocateFogLightCache(shader, name);
    return true;
}
