/*
 * Works out how far surface displacement moves a sample point, and the gradient of a channel with
 * that movement taken into account. getPointDisplacement reads the displacement map and returns
 * the offset together with the base, direction and amount behind it. getChannelGradient adds the
 * offset to the point, takes differences there, and passes the same record to bendByDisplacement,
 * which probes the map again nearby. The fields displacementOffsets and displacementDirections are
 * used only while they match the grid's cell count.
 */
#include "grid/cell_strides.h"
#include "grid/cell_weights.h"
#include "volume/volume_shader.h"

namespace {

constexpr TextureMap displacementMap = TextureMap::fineDisplacement;

Vector along(int axis, float distance) {
    Vector v{};
    v[axis] = distance;
    return v;
}

// A field that is empty or sized for another resolution counts as absent, which keeps the corner
// indices of the grid within it.
bool coversGrid(const VolumeShader& shader, const VolumeShader::VectorField& field) {
    return field.count() > 0 && field.count() == shader.resolution.cellCount();
}

Vector sampleField(const VolumeShader& shader, const VolumeShader::VectorField& field,
                   const CellWeights& cells) {
    Vector sum{};
    if (!coversGrid(shader, field)) return sum;
    for (const CellCorner& corner : CellCorners(shader.resolution, cells))
        sum += field[corner.index] * corner.weight;
    return sum;
}

/// How the surface point near `p` moves as `p` moves one cell along each axis.
std::array<Vector, 3> surfacePointJacobian(const VolumeShader& shader, const Vector& p) {
    const VolumeShader::VectorField& points = shader.displacementOffsets;
    // displacementOffsets holds positions, not shifts. Without them the point is its own surface
    // point, so the columns are those of the identity.
    if (!coversGrid(shader, points)) return {along(0, 1.0f), along(1, 1.0f), along(2, 1.0f)};

    const Vec3i& res = shader.resolution;
    std::array<Vector, 3> columns{};
    for (const CellCorner& corner : CellCorners(res, getCellWeights(res, p))) {
        for (int axis = 0; axis < 3; ++axis) {
            // The last cell of an axis has no neighbour to subtract, so it adds nothing: with 10
            // cells, corner 9 is left out.
            if (corner.cell[axis] + 1 < res[axis])
                columns[axis] +=
                    (points[corner.index + strideOf(res, axis)] - points[corner.index]) * corner.weight;
        }
    }
    return columns;
}

Vector forwardDifferences(const VolumeShader& shader, const Vector& p) {
    const auto level = [&](const Vector& at) {
        return shader.sampleSlot(ChannelSlot::surface, at, 0.0f, SampleFlag::noDisplacement);
    };
    // The steps are one cell long, so the differences are already per cell and need no division.
    const float here = level(p);
    return {level(p + along(0, 1.0f)) - here, level(p + along(1, 1.0f)) - here,
            level(p + along(2, 1.0f)) - here};
}

/// The offset that a map of vectors gives at `p`.
Vector vectorOffset(const VolumeShader& shader, const Vector& p) {
    // The offset is added to the point being sampled, so the minus makes the volume appear to move
    // along the map's vector.
    return toVector(shader.sampleMapAt(displacementMap, p)) * -shader.params.displMul;
}

/// The distance in cells that a map of heights gives at `p`.
float heightAt(const VolumeShader& shader, const Vector& p, float cellsPerUnit) {
    // A mean of 0.5 at 4 cells per unit with a displMul of 2 gives 4 cells.
    return shader.sampleMapAt(displacementMap, p).mean() * cellsPerUnit * shader.params.displMul;
}

PointDisplacement displaceByHeight(const VolumeShader& shader, const Vector& base, const Vector& direction,
                                   float time) {
    // A unit direction has a squared length near 1, so 0.5 only tells it from zero. The negated
    // test also catches NaN, for which every comparison is false; such a point is not displaced.
    if (!(lengthSqr(direction) >= 0.5f)) return {};
    const float amount = heightAt(shader, base, length(shader.getTransformAtTime(time).axis[0]));
    return {.offset = direction * amount, .base = base, .direction = direction, .amount = amount};
}

Vector surfaceMapGradient(const VolumeShader& shader, const Vector& p, float time) {
    constexpr float span = 0.02f;
    // Starting half a span back on each axis centres the probes on the point: at 5 they read 4.99
    // and 5.01. One low sample serves all three axes.
    const Vector corner = p - Vector(span / 2);
    const float low = shader.sampleSlot(ChannelSlot::surface, corner, time);
    Vector gradient;
    for (int axis = 0; axis < 3; ++axis)
        gradient[axis] =
            (shader.sampleSlot(ChannelSlot::surface, corner + along(axis, span), time) - low) / span;
    return gradient;
}

// Gives the bare difference, which the callers scale. The point must already include any
// displacement, as noDisplacement is passed.
float centralDifference(const VolumeShader& shader, ChannelSlot slot, const Vector& p, const Vector& reach,
                        float time) {
    return shader.sampleSlot(slot, p + reach, time, SampleFlag::noDisplacement) -
           shader.sampleSlot(slot, p - reach, time, SampleFlag::noDisplacement);
}

Vector smoothGradient(const VolumeShader& shader, ChannelSlot slot, const Vector& p, float time) {
    constexpr float reach = 0.0005f;
    Vector gradient;
    for (int axis = 0; axis < 3; ++axis)
        gradient[axis] = centralDifference(shader, slot, p, along(axis, reach), time) / (2 * reach);
    return gradient;
}

/// Nearest-cell values change only on the walls between cells, so the gradient crosses the nearest wall.
Vector wallGradient(const VolumeShader& shader, ChannelSlot slot, const Vector& p, float time) {
    // Cells are centred on whole coordinates, so walls lie at the halves: 3.4 is 0.1 away from the
    // wall at 3.5.
    const auto distanceToWall = [&](int axis) { return std::abs(p[axis] - (std::floor(p[axis]) + 0.5f)); };
    int nearest = 0;
    for (int axis = 1; axis < 3; ++axis) {
        if (distanceToWall(axis) < distanceToWall(nearest)) nearest = axis;
    }
    // Far enough to reach the cell beyond the wall, and near enough never to reach the wall after it.
    constexpr float reach = 0.1f;
    return along(nearest, centralDifference(shader, slot, p, along(nearest, reach), time) * 0.5f);
}

/// Turns the gradient at the displaced point `p` by the way that the displacement itself varies.
Vector bendByDisplacement(const VolumeShader& shader, const Vector& gradient, const Vector& p,
                          const PointDisplacement& displacement, float time) {
    constexpr float probe = 0.01f;
    // The last step divides by this squared length.
    if (lengthSqr(gradient) == 0.0f) return gradient;

    const DisplacementMode mode = shader.params.displ2d;
    const bool mapHoldsVectors =
        mode == DisplacementMode::vectorAtSurface || mode == DisplacementMode::vectorAtSample;
    const std::array<Vector, 3> jacobian = surfacePointJacobian(shader, p);
    Vector chained;
    for (int axis = 0; axis < 3; ++axis) {
        const Vector nearby = displacement.base + jacobian[axis] * probe;
        const Vector change =
            mapHoldsVectors
                ? vectorOffset(shader, nearby) - displacement.offset
                : displacement.direction *
                      (heightAt(shader, nearby, shader.getScaleAtTime(time)) - displacement.amount);
        // The chain rule: the movement of the displaced point per step along the axis, projected
        // on the gradient. If the offset does not vary, this gives back the gradient.
        chained[axis] = dot(change + along(axis, probe), gradient) / probe;
    }
    // Only the part of the chained gradient across the original is added. From (2, 0, 0) and (3,
    // 1, 0) comes (2, 1, 0).
    return gradient + chained - gradient * (dot(chained, gradient) / lengthSqr(gradient));
}

} // namespace

PointDisplacement VolumeShader::getPointDisplacement(const Vector& gridPoint, float time) const {
    if (params.displ2d == DisplacementMode::vectorAtSample) {
        const Vector offset = vectorOffset(*this, gridPoint);
        // With an amount of 1, direction times amount equals the offset, as it does for heights.
        return {.offset = offset, .base = gridPoint + offset, .direction = offset, .amount = 1.0f};
    }
    if (!coversGrid(*this, displacementOffsets))
        return displaceByHeight(*this, gridPoint, normalize(forwardDifferences(*this, gridPoint)), time);

    // One set of weights serves both fields, so base and direction come from the same corners.
    const CellWeights cells = getCellWeights(resolution, gridPoint);
    const Vector base = sampleField(*this, displacementOffsets, cells);
    if (params.displ2d == DisplacementMode::vectorAtSurface) {
        const Vector offset = vectorOffset(*this, base);
        return {.offset = offset, .base = base, .direction = offset, .amount = 1.0f};
    }
    return displaceByHeight(*this, base, normalize(-sampleField(*this, displacementDirections, cells)), time);
}

Vector VolumeShader::getChannelGradient(const Vector& gridPoint, const PointDisplacement* disp,
                                        ChannelSlot slot, float time) const {
    if (slot == ChannelSlot::surface && flags.has(ShaderFlag::surfaceFromMap))
        return surfaceMapGradient(*this, gridPoint, time);
    if (!flags.has(ShaderFlag::displacement)) {
        // Relies on the order of SamplerKind: everything up to nearest gets the wall gradient.
        return params.sampler <= SamplerKind::nearest ? wallGradient(*this, slot, gridPoint, time)
                                                      : smoothGradient(*this, slot, gridPoint, time);
    }
    // A displacement passed in must belong to this point and time; it saves reading the map again.
    const PointDisplacement displacement = disp ? *disp : getPointDisplacement(gridPoint, time);
    const Vector displaced = gridPoint + displacement.offset;
    return bendByDisplacement(*this, smoothGradient(*this, slot, displaced, time), displaced, displacement,
                              time);
}
