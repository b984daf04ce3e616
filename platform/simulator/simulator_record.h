#pragma once

#include "cache/loader/frame_loader.h"
#include "foundation/ruxutils/enum_array.h"
#include "platform/host/node.h"
#include "platform/simulator/parameter_accessor.h"

#include <cstddef>

class IVolumeShader3dsMax;

namespace RuxUtils {
class RuxRenderObject;
}

/// The simulator's object in the host's scene. It answers GetInterface with its SimulatorRecord and its
/// SimulatorCacheAccess.
class SimulatorObject : public Object {
public:
    std::byte reserved[960 - sizeof(Object)]{};
    /// Only `createRenderSpecificData` and `destroyRenderSpecificData` write it.
    RuxUtils::RuxRenderObject* renderObject = nullptr;
};
static_assert(offsetof(SimulatorObject, renderObject) == 960);

/// The three things that a ramp can give to a channel's values.
enum class RampSource : int32_t { emission = 0, diffuse = 1, opacity = 2 };

/// The values of a channel that its ramp spans.
struct ChannelRange {
    float lower = 0.0f;
    float range = 1.0f;
};

/// A simulator's ramps. Each has `rampSize` entries on the renderer's heap; either side may free them.
class RenderSources {
public:
    /// Fills `emissionSource` and `emissionSource2`. Like the next two, it is called only while its ramp is
    /// null, and after `channelRanges` has been set for the frame.
    virtual void buildEmissionSource(double time) = 0;
    virtual void buildColorSource(double time) = 0;
    virtual void buildOpacitySource(double time) = 0;

    /// The grid while no frame is loaded.
    Vec3i defaultGridSize{};
    Transform defaultGridTransform = Transform::identity();
    /// The fire's colour, and its extinction.
    Color* emissionSource = nullptr;
    float* emissionSource2 = nullptr;
    Color* colorSource = nullptr;
    float* opacitySource = nullptr;
    RuxUtils::EnumArray<RampSource, ChannelRange, 3> channelRanges{};

protected:
    ~RenderSources() = default;
};

enum class SimulatorFlag : uint32_t {
    /// Both bits tell the main plug-in that what it derived from the frame is stale.
    frameChanged = 0x3,
    /// With `keepFrame`, a request that is not a render's leaves the loaded frame alone.
    framePinned = 0x8,
    /// Overrides `keepFrame`.
    ignoreKeepFrame = 0x10,
};

/// One simulator node as the render library sees it. The main plug-in owns it.
///
/// As a reference maker it has one reference, the mesh tree of the Render Cutter, and its parameter blocks
/// are what the parameter log shows. The tree's code is the library's: drop it before unloading.
class SimulatorRecord : public ParameterAccessor, public RenderSources, public ReferenceMaker {
public:
    static constexpr uint64_t interfaceId = 0x4e3430ad;
    static constexpr int cutterReference = 0;

    ReferenceMaker& hostReferenceMaker() { return *this; }
    /// The frame now loaded, or null.
    ZorvaneFrameData* currentFrame() const { return frameLoader.resultFrame; }
    /// Whether the main plug-in holds the record for a full render, as opposed to a quick look.
    bool isHeld() const { return keepFrame && !flags.has(SimulatorFlag::ignoreKeepFrame); }

    std::byte reserved0[64 - sizeof(ReferenceMaker)]{};
    Flags<SimulatorFlag> flags;
    SimulatorObject* hostObject = nullptr;
    CacheFrameLoader frameLoader;
    Ticks lastSetupTime = noTime;
    std::byte reserved1[4]{};
    /// The main plug-in's mark on the frame; the library resets it to `noTime` when the frame changes.
    Ticks frameStamp = noTime;
    /// The performance counter at the last load.
    int64_t reloadCounter = 0;
    /// Handed to every render instance.
    void* instanceData = nullptr;
    /// In order of creation. The main plug-in deletes them and takes them off the list.
    ZorArray<IVolumeShader3dsMax*> shaders;
    bool keepFrame = false;
};

static_assert(offsetof(SimulatorRecord, defaultGridSize) == 16 &&
              offsetof(SimulatorRecord, defaultGridTransform) == 28 &&
              offsetof(SimulatorRecord, emissionSource) == 80 &&
              offsetof(SimulatorRecord, colorSource) == 96 &&
              offsetof(SimulatorRecord, opacitySource) == 104 &&
              offsetof(SimulatorRecord, channelRanges) == 112);
static_assert(offsetof(SimulatorRecord, flags) == 200 && offsetof(SimulatorRecord, hostObject) == 208 &&
              offsetof(SimulatorRecord, frameLoader) == 216 &&
              offsetof(SimulatorRecord, frameLoader.currentTime) == 228 &&
              offsetof(SimulatorRecord, frameLoader.resultFrame) == 792 &&
              offsetof(SimulatorRecord, frameLoader.lastErrorCode) == 808);
static_assert(offsetof(SimulatorRecord, lastSetupTime) == 832 &&
              offsetof(SimulatorRecord, frameStamp) == 840 &&
              offsetof(SimulatorRecord, reloadCounter) == 848 &&
              offsetof(SimulatorRecord, instanceData) == 856 && offsetof(SimulatorRecord, shaders) == 864 &&
              offsetof(SimulatorRecord, keepFrame) == 896);

/// Null when `node` is null or no simulator.
inline SimulatorRecord* findSimulatorRecord(const INode* node) {
    return findInterface<SimulatorRecord>(baseObjectOf(node));
}

/// The simulator's playback settings at `time`, which `timeToCacheFrame` maps the scene's time by.
inline FrameTimeMapping readTimeMapping(ParameterAccessor& simulator, Ticks time) {
    return {.playSpeed = simulator.getFloat("play_speed"),
            .inpOffset = simulator.getInt("inpoffset"),
            .playAt = simulator.getInt("playat"),
            .inpLength = simulator.getInt("inplength"),
            .t2f = simulator.getFloat("t2f", time),
            .animMode = static_cast<AnimMode>(simulator.getInt("animmode", time)),
            .loadNearest = simulator.getInt("loadnearest"),
            .loopJoint = simulator.getInt("loopjnt")};
}
