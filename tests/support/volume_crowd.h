#pragma once

#include "render/volume/tree/wrapping_box.h"
#include "volume/volume_shader.h"

#include <deque>
#include <vector>

namespace test {

/// Many empty volumes, listed in a tree.
struct VolumeCrowd {
    VolumeCrowd() { tree.enabled = true; }

    /// `placement` takes the unit cube to the volume's box in the world.
    bool add(const Transform& placement, int cells = 4) {
        const Transform worldToGrid =
            placement.inverse().then(Transform::scaling(Vector(static_cast<float>(cells))));
        VolumeShader& shader = shaders.emplace_back();
        shader.setGridSize(Vec3i(cells));
        shader.setTransforms(worldToGrid, worldToGrid, Transform::identity());
        shader.params.rendStep = 0.5f;
        return addVolumeShader(tree, shader, placement.transformBox({Vector(0.0f), Vector(1.0f)}));
    }

    /// The volumes on a ray, found by testing each.
    void scan(const Vector& origin, const Vector& direction, float tMin, float tMax,
              std::vector<VolumeOnRay>& found) {
        found.clear();
        for (VolumeShader& shader : shaders) {
            GridRay ray(shader.worldToGridOpen, origin, direction, tMin, tMax);
            ray.clipTo(shader.gridBox);
            if (ray.hasLength()) found.push_back({&shader, 0, ray});
        }
    }

    std::deque<VolumeShader> shaders;
    QNDTree tree;
};

} // namespace test
