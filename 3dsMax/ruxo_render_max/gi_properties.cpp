#include "3dsMax/ruxo_render_max/gi_properties.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/user_properties.h"
#include "volume/volume_shader.h"

namespace {

struct FlagProperty {
    const char16_t* key;
    NodeFlag flag;
    /// The value of the property that sets the flag.
    bool setBy;
};

constexpr FlagProperty flagProperties[] = {
    {u"Ruxo_GI_Generate", NodeFlag::generatesGi, true},
    {u"Ruxo_GI_Receive", NodeFlag::receivesGi, true},
    {u"Ruxo_Caustics_Generate", NodeFlag::generatesCaustics, true},
    {u"Ruxo_Caustics_Receive", NodeFlag::receivesCaustics, true},
    {u"Ruxo_GI_VisibleToReflections", NodeFlag::hiddenFromReflections, false},
    {u"Ruxo_GI_VisibleToRefractions", NodeFlag::hiddenFromRefractions, false},
    {u"Ruxo_GI_VisibleToGI", NodeFlag::hiddenFromGi, false},
};

void readMultipliers(VolumeShaderParams& params, INode& node) {
    // Stored scenes spell these keys without the second "l".
    readNodeUserPropFloat(node, u"Ruxo_GI_Multipier", params.giMultiplier);
    readNodeUserPropFloat(node, u"Ruxo_GI_GenerateMultipier", params.giGenerateMultiplier);
    readNodeUserPropFloat(node, u"Ruxo_Caustics_Multipier", params.causticsMultiplier);
}

} // namespace

void applyGIProperties(VolumeShader& shader, INode* node) {
    Flags<NodeFlag>& flags = shader.nodeFlags;
    flags.set({NodeFlag::generatesGi, NodeFlag::receivesGi, NodeFlag::generatesCaustics,
               NodeFlag::receivesCaustics});
    shader.params.giMultiplier = 1.0f;
    shader.params.giGenerateMultiplier = 1.0f;
    if (!node) return;

    flags.set(NodeFlag::hiddenFromCamera, !node->isVisibleToCamera());
    flags.set(NodeFlag::castsNoShadow, !node->castsShadows());

    // Reading a float may rewrite the node's text, and switch the locale of the whole process.
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    for (const FlagProperty& property : flagProperties) {
        bool value;
        if (node->getUserPropBool(property.key, value)) flags.set(property.flag, value == property.setBy);
    }
    readMultipliers(shader.params, *node);
}
