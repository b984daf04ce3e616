/*
 * Answers questions about the current render: a node's shutter interval and transform, the ray's
 * time and thread, and where an asset lies. Settings come from the active renderer and may be
 * null, in which case a function gives a neutral answer or leaves its output alone. A shutter
 * query passes through acquireMotionBlurSettingsRuxo to shutterTimes unless the caller imposes an
 * interval. A transform query prefers the instancer's transform to the one built from the node.
 */
#include "3dsMax/ruxo_render_max/renderer_queries.h"

#include "3dsMax/ruxo_render_max/exports.h"
#include "platform/host/modifier.h"
#include "platform/host/node.h"
#include "platform/renderer/host_plugin/global_context.h"
#include "platform/renderer/host_plugin/shade_context.h"

using RuxUtils::activeRenderer;
using RuxUtils::RenderSettings;
using RuxUtils::RuxoShadeContext;
using RuxUtils::settingsOf;

namespace {

bool hasVelocityChannel(RuxUtils::RuxoCore* core) {
    using RuxUtils::RuxoObjectList;
    const RuxoObjectList* channels = RuxoObjectList::of(core, RuxoObjectList::renderChannelsID);
    return channels && channels->findIndex(RuxUtils::ChannelId::velocity) >= 0;
}

/// The opening and closing of the shutter, in ticks.
std::array<double, 2> shutterTimes(const RuxUtils::MotionBlurSettings& blur, Ticks time, INode* node) {
    // The node's own interval wins, then the camera's, then the renderer's settings, whose
    // duration and center are in frames. At time 1600 with 160 ticks per frame, a duration of 1
    // around center 0 gives 1520 to 1680; center 0.5 gives 1600 to 1760.
    double start, end;
    if (RuxUtils::getMoblurInterval(node, time, start, end)) return {start, end};
    if (blur.cameraInterval) return *blur.cameraInterval;
    const double frame = GetTicksPerFrame();
    const float half = blur.duration * 0.5f;
    return {time + (blur.intervalCenter - half) * frame, time + (blur.intervalCenter + half) * frame};
}

Matrix3 valueOf(const TransformController* controller, Ticks time) {
    return controller ? controller->value(time) : Matrix3::identity();
}

/// What the enabled XForm modifiers of a stack do to the object at its bottom.
Matrix3 transformOfModifiers(Object* top, Ticks time) {
    // The walk goes down from the top of the stack, so each modifier found later is put in front
    // of the transform gathered so far and acts on the object earlier. A derived object may refer
    // to another one, hence the outer loop. A missing controller counts as identity.
    Matrix3 transform = Matrix3::identity();
    while (top && top->superClassId() == SuperClassId::derivedObject) {
        const auto& stack = static_cast<const DerivedObject&>(*top);
        for (int index = 0; index < stack.modifierCount(); ++index) {
            const Modifier* modifier = stack.modifier(index);
            if (!modifier || modifier->ClassID() != XFormModifier::classId || !modifier->isEnabled())
                continue;
            const auto& xform = static_cast<const XFormModifier&>(*modifier);
            transform = valueOf(xform.positionController(), time)
                            .then(valueOf(xform.gizmoController(), time))
                            .then(transform);
        }
        top = stack.objectReference();
    }
    return transform;
}

Matrix3 transformInScene(INode& node, Ticks time, const RenderSettings* settings) {
    Matrix3 toWorld = node.objectTransform(time);
    // The renderer's scene is shifted by this offset, so a node at x = 1002 with an offset of 1000
    // ends at x = 2. The result is narrowed to float only after the subtraction.
    if (settings && settings->sceneOffset) {
        for (int axis = 0; axis < 3; ++axis) {
            toWorld.offset[axis] = static_cast<float>(toWorld.offset[axis] - (*settings->sceneOffset)[axis]);
        }
    }
    return transformOfModifiers(node.objectReference(), time).then(toWorld);
}

} // namespace

ShutterInterval findShutterInterval(Ticks time, INode* node, const MotionBlurOverride* imposed) {
    // The active renderer is not asked at all here, and velocityChannel keeps its default.
    if (imposed) return {.motionBlur = imposed->on != 0, .start = imposed->start, .end = imposed->end};
    ShutterInterval shutter;
    shutter.motionBlur =
        acquireMotionBlurSettingsRuxo(time, node, &shutter.start, &shutter.end, &shutter.velocityChannel);
    return shutter;
}

// Both times start out as `time`, so a caller without renderer settings gets a shutter of zero
// length. With settings, the times and the channel flag are filled in even when the result is
// false because motion blur is off.
bool acquireMotionBlurSettingsRuxo(Ticks time, INode* node, Ticks* start, Ticks* end, bool* velocityChannel) {
    *start = *end = time;
    *velocityChannel = false;
    RuxUtils::RuxoRenderer* renderer = activeRenderer();
    const RenderSettings* settings = settingsOf(renderer);
    if (!settings) return false;

    *velocityChannel = hasVelocityChannel(renderer);
    const auto [open, close] = shutterTimes(settings->motionBlur, time, node);
    *start = saturateToInt(open);
    *end = saturateToInt(close);
    return settings->motionBlur.on;
}

// Leaves `time` as the caller set it when the shade context carries no Ruxo ray.
void getRuxoMotionBlurTime(ShadeContext* context, float* time) {
    if (const RuxUtils::RuxoContext* ray = RuxoShadeContext::rayContextOf(context)) *time = ray->time;
}

void getRuxoThreadIndex(ShadeContext* context, int* threadIndex) {
    const RuxUtils::RuxoContext* ray = RuxoShadeContext::rayContextOf(context);
    if (const RuxUtils::RenderThreadData* thread = ray ? getThreadData(*ray) : nullptr)
        *threadIndex = thread->threadIndex;
}

bool isRuxoDRServer() {
    const RenderSettings* settings = settingsOf(activeRenderer());
    return settings && settings->isDistributedServer;
}

void checkRuxoAssetPath(ZorString* path) {
    if (!settingsOf(activeRenderer())) return;
    const RuxoStringRef asked(path->ptr());
    // Without the memory to ask, the path as it stands is a better answer than none.
    if (asked.text()) *path = RuxUtils::getRuxoAssetManager().resolve(asked).text();
}

// A null node gives identity even while instancing. The instancer's transform is taken as it
// stands: neither the XForm modifiers nor the scene offset are applied to it, and `time` is not
// used.
void getSimulatorTFormIncludingXFormRuxo(INode* node, Ticks time, Matrix3* transform) {
    RuxUtils::RuxoRenderer* renderer = activeRenderer();
    if (!node) {
        *transform = Matrix3::identity();
    } else if (auto* instancer = RuxUtils::TransformService::of(renderer)) {
        *transform = instancer->getTransform(0.0);
    } else {
        *transform = transformInScene(*node, time, settingsOf(renderer));
    }
}
