/*
 * Works out where the grid lies and hands the result to the shader and its host interface. Both
 * entry points end in `place`, which takes the simulator's transform at the opening and at the
 * closing of the shutter; at rest the two are the same. `placeAtRest` turns motion blur off and
 * `setupMotionBlur` may turn it on again, so the rest placement has to come first.
 */
#include "3dsMax/ruxo_render_max/prepare/placement.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "cache/frame/frame_data.h"
#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/parallel.h"
#include "platform/simulator/render_mode.h"
#include "volume/volume_shader.h"

namespace {

// Without a frame the simulator's default grid stands in. The shader gets world-to-grid transforms
// for both ends of the shutter, while `data.gridToWorld` keeps the opening one only.
void place(VolumeShaderRenderData& data, const SimulatorRecord& simulator, const Matrix3& open,
           const Matrix3& close) {
    const ZorvaneFrameData* frame = simulator.currentFrame();
    const Transform& objectToGrid = frame ? frame->transform : simulator.defaultGridTransform;
    data.gridToObject = objectToGrid.inverse();
    data.gridToWorld = data.gridToObject.then(open);
    data.shader->setTransforms(data.gridToWorld.inverse(), data.gridToObject.then(close).inverse(),
                               objectToGrid);
    data.iface->setTransforms(data.shader->params.motionBlurOn, open, close);
}

/// Decodes the three channels that `getVelocity` reads. False when the frame lacks any.
bool bindVelocity(VolumeShader& shader, ZorvaneFrameData& frame) {
    // Asking for a channel is also what decodes it, so the loop goes on after a missing component
    // instead of stopping there.
    bool complete = true;
    for (const int channel : {GridChannels::ChVelX, GridChannels::ChVelY, GridChannels::ChVelZ}) {
        if (!frame.getChannel(channel).present) complete = false;
    }
    shader.setChannel(&frame, ChannelSlot::velocity, frame.getChannel(GridChannels::ChVelX));
    return complete;
}

void warnOfMissingVelocity(SimulatorRecord& simulator, const INode* node) {
    char text[1024];
    RuxUtils::safeSnprintf(
        text, sizeof text,
        "%s: There is no Grid Velocity channel in the cache, Motion Blur in the container will be disabled "
        "for this frame!\n"
        "Please enable Grid Velocity export from the Output rollout and simulate again before rendering.",
        nodeNameOf(node).ptr());
    showSimulatorMessage(simulator, text, SimulatorMessage::noGridVelocity);
}

} // namespace

void placeAtRest(VolumeShaderRenderData& data, const SimulatorRecord& simulator, Ticks time) {
    data.shader->params.motionBlurOn = false;
    const Matrix3 transform = data.iface->getSimulatorTransform(data.node, time);
    place(data, simulator, transform, transform);
}

bool setupMotionBlur(VolumeShaderRenderData& data, SimulatorRecord& simulator, Ticks time) {
    if (!data.node) return true;
    IVolumeShader3dsMax& iface = *data.iface;
    VolumeShaderParams& params = data.shader->params;
    const ShutterInterval shutter =
        iface.getMotionBlurInterval(time, data.node, data.motionBlurOverride.get());
    params.motionBlurOn = shutter.motionBlur;
    ZorvaneFrameData* frame = simulator.currentFrame();
    // A velocity channel needs the frame's velocity even when nothing is blurred, so either wish
    // leads on to the binding below.
    if (!frame || !(shutter.motionBlur || shutter.velocityChannel)) return true;

    params.shutterCentre = shutter.centreInFrames(time);
    params.shutterLength = shutter.lengthInFrames();
    const bool hasVelocity = bindVelocity(*data.shader, *frame);
    if (!shutter.motionBlur) return true;

    // This replaces the rest placement. It has to follow the assignment of `motionBlurOn`, which
    // `place` passes on to the interface.
    place(data, simulator, iface.getSimulatorTransform(data.node, shutter.start),
          iface.getSimulatorTransform(data.node, shutter.end));
    if (!hasVelocity) warnOfMissingVelocity(simulator, data.node);
    // The grid pass is the only step here that can fail. Where it is not wanted, as for a
    // simulator rendered as a mesh, the result is true.
    const bool wantsGrid = params.mbGrid && !rendersAsMesh(renderModeOf(simulator)) && !getOptionsByte();
    return !wantsGrid || !iface.prepareMotionBlur(ZORUtils::ZorParallel::allThreads);
}
