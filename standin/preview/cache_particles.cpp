#include "standin/preview/cache_particles.h"

#include "standin/preview/looks.h"

#include <algorithm>
#include <set>

namespace standin {
namespace {

using ParticleLook = CacheParticles::Look;

/// Whether `name` holds `word`, in any case.
bool holdsWord(std::string_view name, std::string_view word) {
    const auto sameLetter = [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    };
    return !std::ranges::search(name, word, sameLetter).empty();
}

/// Where the particles of a system lie, and how large they are.
struct Spread {
    Box bounds = Box::empty();
    double meanRadius = 0.0;
    int64_t count = 0;
};

/// Reads the particles through the frame's own operations, which unpack each channel once.
Spread measure(IZorCacheParticleSystem& system, const Transform& cellsToWorld) {
    const bool hasSizes = system.hasChannel(ParticleChannels::size);
    const float cellSize = std::cbrt(std::abs(cellsToWorld.determinant()));
    Spread spread;
    double radii = 0.0;
    for (int64_t particle = 0; particle < system.getNumParticles(); ++particle) {
        std::array<float, 3> cell{};
        float size = 0.0f;
        if (!system.getValue(particle, ParticleChannels::position, cell.data())) break;
        if (hasSizes && !system.getValue(particle, ParticleChannels::size, &size)) size = 0.0f;
        const Vector place = cellsToWorld.transformPoint({cell[0], cell[1], cell[2]});
        // The particle shader leaves out a particle that is nowhere.
        if (!isFinite(place)) continue;
        const float radius = size > 0.0f ? size * cellSize : 0.0f;
        spread.bounds.grow(Box::around(place, radius));
        radii += radius;
        ++spread.count;
    }
    if (spread.count > 0) spread.meanRadius = radii / static_cast<double>(spread.count);
    return spread;
}

/// Particles that reach their neighbours fill the air, as a fog does. Specks far apart do not.
bool fillsTheAir(const Spread& spread) {
    const Vector size = spread.bounds.size();
    const double volume = static_cast<double>(size.x) * size.y * size.z;
    const double spacing = std::cbrt(volume / static_cast<double>(spread.count));
    return spread.meanRadius > 0.0 && spread.meanRadius >= 0.5 * spacing;
}

/// The kind of a system shows in its name, as the simulator names them. Splashes, and systems of other
/// names, show as drops.
ParticleLook lookOf(std::string_view name, const Spread& spread) {
    // Without sizes the particles have no spheres to show, and the shader would give them a radius of a
    // whole unit.
    if (spread.meanRadius == 0.0) return ParticleLook::spray;
    if (holdsWord(name, "bubble")) return ParticleLook::bubbles;
    if (holdsWord(name, "foam")) return ParticleLook::foam;
    if (holdsWord(name, "mist")) return fillsTheAir(spread) ? ParticleLook::fog : ParticleLook::spray;
    return ParticleLook::drops;
}

/// As in the gallery's fog bank, a particle is a little wider than a cell, unless that would make the
/// grid more than about `mostCellsAcross` wide. The shader widens the grid by a unit past the particles.
double fogCellSize(const CacheParticles& fog) {
    constexpr double radiusInCells = 7.0 / 6.0, mostCellsAcross = 200.0, widening = 1.0;
    return std::max(fog.meanRadius / radiusInCells,
                    (maxComponent(fog.bounds.size()) + widening) / mostCellsAcross);
}

/// The specks of particles without sizes, each of which covers a disc as wide as the points are. The
/// camera frames the particles, so they spread over about the whole picture, and a speck hides as much as
/// it takes for them to cover about half of it. Specks too few for that are opaque, and wider, up to a
/// hundredth of the picture, so that each can be seen by itself.
Specks specksFor(const CacheParticles& found, const RuxUtils::CameraRecord& camera) {
    constexpr double cover = 0.5, widest = 0.01;
    Specks specks;
    if (found.meanRadius > 0.0f || found.count == 0) return specks;
    const double pixels = static_cast<double>(camera.imageWidth) * camera.imageHeight;
    const double alpha = cover * pixels / (static_cast<double>(found.count) * sqr(specks.size));
    if (alpha <= specks.alpha) return specks;
    const double widestSize = std::max(widest * std::min(camera.imageWidth, camera.imageHeight), specks.size);
    return {std::clamp(specks.size * std::sqrt(alpha), specks.size, widestSize), std::min(alpha, 1.0)};
}

void applyLook(ParticleShader& particles, const CacheParticles& found, const RuxUtils::CameraRecord& camera) {
    switch (found.look) {
    case ParticleLook::foam: return lookLikeFoam(particles);
    case ParticleLook::bubbles: return lookLikeBubbles(particles);
    case ParticleLook::drops: return lookLikeDrops(particles);
    case ParticleLook::spray: return lookLikeSpray(particles, specksFor(found, camera));
    case ParticleLook::fog: return lookLikeFog(particles, fogCellSize(found));
    }
}

} // namespace

std::vector<CacheParticles> findParticles(ZorvaneFrameData& frame, const Transform& cellsToWorld) {
    std::vector<CacheParticles> found;
    // The shader finds a system by its name, so only the first of a name can show.
    std::set<std::string> names;
    for (int index = 0; index < frame.getNumParticleSystems(); ++index) {
        IZorCacheParticleSystem& system = *frame.getParticleSystem(index);
        const std::string name = system.getName();
        if (!names.insert(name).second) continue;
        const Spread spread = measure(system, cellsToWorld);
        if (spread.count == 0) continue;
        found.push_back(
            {name, lookOf(name, spread), spread.bounds, static_cast<float>(spread.meanRadius), spread.count});
    }
    return found;
}

void showParticles(Stage& stage, const StagedSimulator& simulator, std::span<const CacheParticles> found) {
    for (const CacheParticles& system : found)
        applyLook(stage.addParticles(simulator, {system.system}), system, stage.renderer.camera);
    // Bubbles show only what they mirror and refract, and in an empty world that is black.
    const auto isBubbles = [](const CacheParticles& system) { return system.look == ParticleLook::bubbles; };
    World& world = stage.renderer.world;
    if (std::ranges::any_of(found, isBubbles) && !world.background) world.background = seaColor;
}

} // namespace standin
