#pragma once

#include "3dsMax/ruxo_render_max/meshless_instance.h"
#include "foundation/ruxutils/grow_table.h"
#include "platform/renderer/host_plugin/light_record.h"

/// What the renderer lights an atmospheric volume by. It has no geometry, only its node's lights.
class LightRuxoInstanceMax final : public MeshlessInstance {
public:
    /// A new instance that the caller deletes. Null unless it is `wanted`, the host's current renderer is
    /// Ruxo and the node is rendered; also when the renderer cannot describe the node, or memory runs out.
    static LightRuxoInstanceMax* create(INode* node, bool wanted);

    void faceVertexNormals(int, Point3 (&normals)[3]) const override { std::ranges::fill(normals, up); }
    void objectVertices(int, Point3 (&corners)[3]) const override { std::ranges::fill(corners, Point3{}); }
    void cameraVertices(int, Point3 (&corners)[3]) const override { std::ranges::fill(corners, Point3{}); }
    void compileGeometry(RuxUtils::RuxoCore*) override {}

    /// Its `lights` are those of `lightList`.
    RuxUtils::LightRecord lightRecord;

private:
    static constexpr int lightListStep = 100;

    bool describe(INode& lit);

    RuxUtils::GrowTable<LightDesc*> lightList{lightListStep};
};
