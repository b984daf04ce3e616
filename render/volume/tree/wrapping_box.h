#pragma once

#include "platform/simulator/qnd_tree.h"

/// Stands for a volume in the tree, placed as it is at shutter open.
class VolumeShaderWrappingBox final : public TreePrimitive {
public:
    VolumeShaderWrappingBox(VolumeShader& shader, const Box& worldBox);

    /// `ray` is a `QNDTree::Query`. A collecting query gains an entry and goes on; any other gets a hit when
    /// it crosses the volume's grid box.
    RuxUtils::HitKind intersect(RuxUtils::RSRay& ray) override;
    void getBBox(Box& box) override { box = worldBox; }
    bool isSplittable() override { return false; }
    void splitBBox(int32_t, float, Box&, Box&) override {}

private:
    VolumeShader& shader;
    Box worldBox;
    Transform worldToGrid;
};

/// Adds a prepared volume to the tree, from any thread but before the first query. False when memory is
/// short.
bool addVolumeShader(QNDTree& tree, VolumeShader& shader, const Box& worldBox);
