/*
 * Lets a volume take part in the ray traversal as a box. The ray is taken into the volume's grid
 * and cut to the grid box, and then either recorded in the query's collector or reported as a hit.
 * Adding a volume numbers its box and raises the tree's largest step count under the tree's lock.
 */
#include "render/volume/tree/wrapping_box.h"

#include "render/volume/tree/traversal.h"
#include "volume/volume_shader.h"

using RuxUtils::HitKind;

VolumeShaderWrappingBox::VolumeShaderWrappingBox(VolumeShader& shader, const Box& worldBox)
    : shader(shader), worldBox(worldBox), worldToGrid(shader.getTransformAtTime(0.0f)) {}

HitKind VolumeShaderWrappingBox::intersect(RuxUtils::RSRay& ray) {
    auto& query = static_cast<QNDTree::Query&>(ray);
    const auto clippedRay = [&](float from, float to) {
        GridRay inGrid(worldToGrid, query.origin, query.direction, from, to);
        inGrid.clipTo(shader.gridBox);
        return inGrid;
    };

    if (QNDTree::Collector* collector = query.collector) {
        if (!collector->isFull()) {
            if (collector->holds(number)) return HitKind::none;
            // Cut to the whole query's range and not the current window, so the entry is the same
            // whichever window meets the volume.
            const GridRay inGrid = clippedRay(collector->tMin, collector->tMax);
            if (inGrid.hasLength()) collector->add({&shader, number, inGrid});
            return HitKind::none;
        }
    } else {
        if (clippedRay(query.mint, query.maxt).misses()) return HitKind::none;
        if (query.anyHit) query.moveBeyondEverything();
    }
    query.hitPrimitive = this;
    return HitKind::volume;
}

bool addVolumeShader(QNDTree& tree, VolumeShader& shader, const Box& worldBox) {
    const RuxUtils::CriticalSectionLock guard(tree.lock);
    auto* box = new VolumeShaderWrappingBox(shader, worldBox);
    // `add` accepts a null primitive and returns true, so a failed allocation has to be remembered
    // here.
    const bool complete = box != nullptr;
    const bool added =
        tree.add(QNDTree::atEnd, box, &tree.defaultOwner, static_cast<int32_t>(tree.primitiveCount));

    // A resolution of 2 by 3 by 6 has length 7, which at a `rendStep` of 0.5 makes 14 steps.
    const int32_t steps = saturateToInt(length(shader.resolution.toVector()) / shader.params.rendStep);
    tree.maxVolumeSteps = std::max(tree.maxVolumeSteps, steps);
    return added && complete;
}
