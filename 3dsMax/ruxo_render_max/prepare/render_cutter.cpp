/*
 * Finds the mesh tree of the simulator's cutter node, brings it up to date and gives it to the
 * shader. Work on the tree's mesh is done under the shared scene lock.
 */
#include "3dsMax/ruxo_render_max/prepare/render_cutter.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "volume/volume_shader.h"

namespace {

// The reference is replaced before the null test, so a simulator whose node yields no tree does
// not hold on to the previous one.
MeshTreeMax* updateCutterTree(SimulatorRecord& simulator, Ticks time) {
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    MeshTreeMax* tree = MeshTreeMax::getOrCreate(simulator.getNode("gizmo"), true);
    simulator.hostReferenceMaker().ReplaceReference(SimulatorRecord::cutterReference, tree);
    if (!tree) return nullptr;
    tree->Update(time);
    tree->mesh().buildRenderNormals();
    return tree;
}

bool hasOpenEdges(MeshTreeMax& tree) {
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    return tree.mesh().hasOpenEdges();
}

} // namespace

void applyRenderCutter(VolumeShader& shader, SimulatorRecord& simulator, const INode* node, Ticks time) {
    if (!simulator.isOn("usegizmo") || !isRendered(node)) return;
    MeshTreeMax* tree = updateCutterTree(simulator, time);
    if (!tree) return;

    // The muted test comes first and spares the mesh scan when its message would not be shown.
    if (!isSimulatorMessageMuted(simulator, SimulatorMessage::cutterHasOpenEdges) && hasOpenEdges(*tree)) {
        showSimulatorMessage(
            simulator,
            "The Render Cutter Geometry has open edges! This may lead to rendering artifacts.\n"
            "You can use 'Edit Geometry->Select Open Edges' to view them.",
            SimulatorMessage::cutterHasOpenEdges);
    }
    const Matrix3 toWorld = tree->node()->objectTransform(time);
    // Both arguments are the transform at `time`, so the cutter gets no movement over the shutter
    // even when the grid does.
    shader.setGizmoTransform(toWorld, toWorld);
    shader.cutterTree = tree;
}
