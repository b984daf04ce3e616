/*
 * Works out the shutter for the prepared time and places the cutter, the glass and the texture
 * maps to match. setupShutter writes the shutter's centre and length, in frames, into the shader's
 * params, and placeMeshes reads them back, so it must run second. placeMaps is separate because a
 * fog's maps need the grid, which is made later in the build.
 */
#include "3dsMax/ruxo_render_max/particles/particle_placement.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "3dsMax/ruxo_render_max/particles/particle_shader_max.h"
#include "cache/frame/frame_data.h"
#include "platform/renderer/host_plugin/class_ids.h"

namespace {

/// The values of "moblur". Any other turns the blur off.
enum class BlurChoice : int32_t { asRenderer = 0, on = 1 };

/// Brings the mesh up to date, and returns its object-to-world transforms at shutter open and close.
std::array<Matrix3, 2> updateMesh(ZORUtils::ZorKDTree& mesh, const VolumeShaderParams& params, Ticks time) {
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    auto& tree = static_cast<MeshTreeMax&>(mesh);
    tree.Update(time);

    // The sums are done in floating point and saturated, so an extreme time cannot overflow. With
    // 160 ticks per frame, centre 0.25, length 0.5 and time 1600, the middle is 1640 and half is
    // 40, which gives transforms at 1600 and 1680.
    const double frame = GetTicksPerFrame();
    const Ticks middle = saturateToInt(frame * params.shutterCentre + time);
    const double half = params.shutterLength * 0.5 * frame;
    return {tree.node()->objectTransform(saturateToInt(middle - half)),
            tree.node()->objectTransform(saturateToInt(middle + half))};
}

} // namespace

void setupShutter(ParticleShaderRuxoMax& shader, ParameterAccessor& settings) {
    const ParticleShaderRenderData& data = shader.getRenderData();
    const Ticks time = data.preparedTime;
    const ShutterInterval shutter =
        shader.getMotionBlurInterval(time, data.node, data.motionBlurOverride.get());
    const BlurChoice choice{settings.getInt("moblur")};
    const bool overrules = choice != BlurChoice::asRenderer;

    VolumeShaderParams& params = shader.params;
    // Only the preparation clears it: a build of its own keeps the velocities of the last one.
    if (shutter.velocityChannel) params.velocityChannel = true;
    params.motionBlurOn = overrules ? choice == BlurChoice::on : shutter.motionBlur;
    params.velMult = settings.getFloat("velmult", time);
    params.shutterLength = shutter.lengthInFrames();
    params.shutterCentre = shutter.centreInFrames(time);

    // The particles get their own times when the setting overrules the renderer and the rays carry
    // none. Forcing blur on while the renderer has it off sets the flag, and leaving the choice to
    // the renderer clears it.
    const bool raysHaveNoTime =
        !RuxUtils::isRuxoCurrentRenderer() || (params.motionBlurOn && !shutter.motionBlur);
    shader.core().flags.set(ParticleFlag::ownTime, overrules && raysHaveNoTime);
}

void placeMeshes(ParticleShaderRuxoMax& shader) {
    const Ticks time = shader.getRenderData().preparedTime;
    if (shader.cutterTree) {
        logMessage("[INFO] Setting Particle Shader Cutter\n");
        const auto [open, close] = updateMesh(*shader.cutterTree, shader.params, time);
        shader.setGizmoTransform(open, close);
    }
    if (shader.glassMesh) {
        logMessage("[INFO] Setting Particle Shader Glass\n");
        const auto [open, close] = updateMesh(*shader.glassMesh, shader.params, time);
        // The glass stores world-to-object transforms, hence the inverses, while the cutter's are
        // passed on as object-to-world.
        shader.glassTransforms[0] = open.inverse();
        shader.glassTransforms[1] = close.inverse();
    }
}

void placeMaps(ParticleShaderRuxoMax& shader) {
    ParticleShaderRenderData& data = shader.getRenderData();
    // A linked liquid lends its own space: the box runs from zero to the grid's resolution, so a
    // grid of 100 by 80 by 50 cells gives a box of that size. Fog keeps its own grid even with a
    // liquid linked.
    if (shader.mode != ParticleMode::fog && shader.liquidShader && shader.liquidFrame) {
        data.worldToObject = shader.liquidShader->getInverseTransformAtTime(0.0f);
        data.objectToGrid = shader.liquidFrame->transform.inverse();
        data.textureBox = {Vector{}, shader.liquidFrame->resolution.toVector()};
        return;
    }
    // Only the fog's grid differs from the world.
    data.worldToObject = shader.getInverseTransformAtTime(0.0f);
    data.objectToGrid = Matrix3::identity();
    data.textureBox = shader.gridBox;
}
