/*
 * Builds a frame that has a size and a placement but comes from no file. The old frame is released
 * first, then the input is checked, and the new frame goes to the registry, whose pointer ends up
 * in the slot.
 */
#include "cache/loader/empty_frame.h"

#include "cache/frame/registry.h"
#include "cache/io/grid_mappings.h"
#include "grid/cell_strides.h"

#include <utility>

namespace {

constexpr float smallestCellSize = 0.001f;

Transform centeredTransform(const Vec3i& resolution, float cellSize, bool unitCells) {
    const Vector cells = resolution.toVector();
    Transform transform = Transform::scaling(unitCells ? cells : Vector(1.0f / cellSize));
    // For 5 x 5 x 5 cells this is (2, 2, 2.5) with unitCells and (2, 2, 0) without.
    transform.offset = {std::floor(cells.x * 0.5f), std::floor(cells.y * 0.5f),
                        unitCells ? cells.z * 0.5f : 0.0f};
    return transform;
}

} // namespace

bool makeEmptyFrame(ZorvaneFrameData*& slot, const Vector& size, float cellSize, bool unitCells) {
    releaseFrameData(std::exchange(slot, nullptr));
    Vec3i resolution;
    for (int axis = 0; axis < 3; ++axis) {
        // Rounds to the nearest cell: 2.5 gives 3, while 0.4 gives 0 and fails.
        resolution[axis] = toIntOrLowest(std::floor(size[axis] + 0.5f));
        if (resolution[axis] <= 0) return false;
    }
    if (!isCountable(resolution)) return false;
    // Negated so that a NaN is refused too.
    if (!(cellSize >= smallestCellSize)) return false;

    std::unique_ptr<ZorvaneFrameData> frame(new ZorvaneFrameData);
    if (!frame) return false;
    frame->reset(false);
    frame->frameNumber = 0;
    frame->resolution = resolution;
    frame->transform = centeredTransform(resolution, cellSize, unitCells);
    frame->flags.set(FrameFlag::isPrivate);
    frame->mappingText = CacheIO::defaultMappings();
    slot = registerNewFrame(std::move(frame));
    return slot != nullptr;
}
