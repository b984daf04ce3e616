/*
 * Keeps BSDFs in one block per render thread, so lending and returning need no lock here.
 * deleteBSDF picks the block by the thread index of its context, so that context must belong to
 * the thread that borrowed the object.
 */
#include "render/volume/lighting/white_bsdf_pool.h"

#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

PluginBase* WhiteBSDFPool::getPlugin() {
    return &owner;
}

BSDFSampler* WhiteBSDFPool::newBSDF(const RuxoContext& context, int32_t) {
    const auto thread = static_cast<size_t>(context.thread->threadIndex);
    if (thread >= threadShadeBlocks.count()) return nullptr;
    MyWhiteBRDF2* brdf = threadShadeBlocks[thread].take();
    if (!brdf) {
        logMessage("%s\n", SequenceDetail::outOfMemoryText);
        return nullptr;
    }
    brdf->color = context.scatterColor;
    // Ray-traced scattering passes the light on in full, and other modes pass on none.
    brdf->scatterWithGI = owner.params.noScatter == Scattering::rayTraced ? 1.0f : 0.0f;
    brdf->volumeIdentity = owner.getVolumetric();
    return brdf;
}

void WhiteBSDFPool::deleteBSDF(const RuxoContext& context, BSDFSampler* bsdf) {
    if (!bsdf) return;
    threadShadeBlocks[static_cast<size_t>(context.thread->threadIndex)].giveBack(
        static_cast<MyWhiteBRDF2*>(bsdf));
}
