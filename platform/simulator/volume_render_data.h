#pragma once

#include "foundation/ruxutils/enum_array.h"
#include "foundation/ruxutils/progress_callback.h"
#include "platform/host/types.h"
#include "volume/lighting/fire_light_props.h"
#include "volume/shader_flags.h"

#include <memory>

class INode;
class IVolumeShader3dsMax;
class Object;
class Texmap;
class VolumeShader;

/// A shutter interval that the main plug-in imposes in place of the renderer's.
struct MotionBlurOverride : HeapObject {
    int32_t on = 0;
    Ticks start = 0;
    Ticks end = 0;
};

/// The host's side of one volume shader.
struct VolumeShaderRenderData {
    static constexpr size_t textureSlotCount = 15;

    VolumeShaderRenderData(VolumeShader* shader, IVolumeShader3dsMax* iface, INode* node, Object* hostObject)
        : shader(shader), iface(iface), node(node), hostObject(hostObject) {}

    VolumeShader* shader;
    IVolumeShader3dsMax* iface;
    /// The simulator's node. It may be null.
    INode* node;
    Object* hostObject;
    std::unique_ptr<MotionBlurOverride> motionBlurOverride;
    RuxUtils::EnumArray<TextureMap, Texmap*, textureSlotCount> textures{};
    /// At shutter open.
    Matrix3 gridToWorld = Matrix3::identity();
    Matrix3 gridToObject = Matrix3::identity();
    Ticks preparedTime = noTime;
    /// The light nodes made for this shader. The scene owns them.
    ZorArray<INode*> fireLightNodes;
    ZorArray<FireLightProps> fireLightSamples;
    /// Made on first use.
    std::unique_ptr<RuxUtils::ProgressCallback> progressWindow;
};
