#include "cache/process/liquid_surface.h"

#include <array>
#include <optional>

// Distances here are in half cells, which are two cells wide.

namespace ParticlesToGrid {
namespace {

/// Calls `visit(const Vec3i&)` for the 3x3x3 half cells around one, be they in the grid or not.
template <typename Visit>
void forEachInBlock(const Vec3i& center, Visit visit) {
    for (int cell = 0; cell < blockCellCount; ++cell) visit(center + blockOffset(cell));
}

/// The value of all children of a half cell that lies deep inside the liquid or far from it.
std::optional<float> uniformValue(const HalfGrid& grid, const Vec3i& halfCell) {
    constexpr int32_t mostWhenSparse = 5;
    bool isFull = true, isEmpty = true;
    forEachInBlock(halfCell, [&](const Vec3i& neighbor) {
        if (!grid.resolution.holds(neighbor)) return;
        isFull &= grid.countIn(neighbor) > mostWhenSparse;
        isEmpty &= grid.countIn(neighbor) == 0;
    });
    if (isFull) return 1.0f;
    return isEmpty ? std::optional(0.0f) : std::nullopt;
}

/// Moves a plane along `outward` until it lies half a unit beyond the particles nearest to it, and returns
/// how far beyond the origin that is.
float fitSurfaceOffset(std::span<const Vector> particles, const Vector& outward) {
    constexpr int mostRounds = 10;
    constexpr float softening = 0.0625f, particleRadius = 0.5f, tolerance = 0.01f;
    float offset = 0.0f;
    for (int round = 0; round < mostRounds; ++round) {
        float weights = 0.0f, pull = 0.0f;
        for (const Vector& particle : particles) {
            const float height = dot(particle - outward * offset, outward);
            const float weight = 1.0f / (sqr(height) + softening);
            weights += weight;
            pull += weight * (height + particleRadius);
        }
        const float step = pull / weights;
        offset += step;
        if (std::abs(step) < tolerance) break;
    }
    return offset;
}

/// The value of a cell from the particles within 1 of it, given relative to it.
float liquidValue(std::span<const Vector> particles) {
    if (particles.empty()) return 0.0f;
    if (particles.size() == 1) return std::max(0.0f, 1.0f - length(particles[0]));

    Vector outward{};
    for (const Vector& particle : particles) outward -= particle;
    const bool isSurrounded = maxComponent(absEach(outward)) >= length(outward) * largeFloat;
    return isSurrounded ? 1.0f : std::min(fitSurfaceOffset(particles, normalize(outward)) + 0.5f, 1.0f);
}

/// One job's work, with the lists that it reuses from one half cell to the next.
class SurfaceFitter {
public:
    SurfaceFitter(const HalfGrid& grid, float* cells) : grid(grid), cells(cells) {
        constexpr int usualNeighbors = 200;
        for (auto& list : nearChild) hasMemory &= list.reserveExact(usualNeighbors);
    }

    void fillChildren(const Vec3i& halfCell) {
        const std::optional<float> uniform = uniformValue(grid, halfCell);
        if (!uniform) gatherNeighbors(halfCell);
        for (int child = 0; child < 8; ++child) {
            const Vec3i cell = halfCell * 2 + cornerOffset(child);
            if (!grid.fullResolution.holds(cell)) continue;
            cells[grid.fullResolution.indexOf(cell)] = uniform ? *uniform : liquidValue(nearChild[child]);
        }
    }

    bool hasMemory = true;

private:
    /// Beyond a face of the grid the particles of the half cell on that face are repeated, so that a wall
    /// is not taken for the liquid's surface.
    void gatherNeighbors(const Vec3i& halfCell) {
        for (auto& list : nearChild) list.truncate(0);
        forEachInBlock(halfCell, [&](const Vec3i& neighbor) {
            const Vec3i inside = minEach(maxEach(neighbor, Vec3i(0)), grid.resolution - Vec3i(1));
            const Vector shift = (neighbor - inside).toVector();
            grid.forEachParticleIn(inside, [&](int32_t particle) {
                addToNearChildren(grid.positions[static_cast<size_t>(particle)] * 0.5f - halfCell.toVector() +
                                  shift);
            });
        });
    }

    void addToNearChildren(const Vector& fromFirstChild) {
        for (int child = 0; child < 8; ++child) {
            const Vector fromChild = fromFirstChild - cornerOffset(child).toVector() * 0.5f;
            if (lengthSqr(fromChild) <= 1.0f) hasMemory &= nearChild[child].append(fromChild);
        }
    }

    const HalfGrid& grid;
    float* const cells;
    std::array<ZorArray<Vector>, 8> nearChild;
};

} // namespace

bool fitLiquidSurface(const HalfGrid& particles, float* cells) {
    return !ZORUtils::parallelFor("ParticlesAndHalfGridToFullGridMT", particles.resolution.cellCount(),
                                  [&](ZORUtils::Job& job) {
                                      SurfaceFitter fitter(particles, cells);
                                      particles.forEachHalfCellOf(job, [&](const Vec3i& halfCell) {
                                          if (fitter.hasMemory) fitter.fillChildren(halfCell);
                                      });
                                      if (!fitter.hasMemory) job.owner->requestAbort();
                                  });
}

} // namespace ParticlesToGrid
