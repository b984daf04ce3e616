#pragma once

#include "foundation/ruxutils/element_pool.h"
#include "foundation/zorutils/new_array.h"
#include "render/volume/lighting/white_brdf.h"

class VolumeShaderRuxo;

/// Lends the renderer a volume's BSDFs, from a pool for each render thread.
class WhiteBSDFPool final : public RuxUtils::BSDFInterface {
public:
    using ThreadShadeBlock = RuxUtils::ElementPool<MyWhiteBRDF2>;

    explicit WhiteBSDFPool(VolumeShaderRuxo& owner) : owner(owner) {}

    RuxUtils::PluginBase* getPlugin() override;
    /// Null for a thread that has no block, and when memory runs out.
    RuxUtils::BSDFSampler* newBSDF(const RuxUtils::RuxoContext& context, int32_t flags) override;
    void deleteBSDF(const RuxUtils::RuxoContext& context, RuxUtils::BSDFSampler* bsdf) override;
    int32_t getBSDFFlags() override { return 0; }

    ZORUtils::OwnedArray<ThreadShadeBlock> threadShadeBlocks;

private:
    VolumeShaderRuxo& owner;
};
