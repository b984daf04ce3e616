#pragma once

#include "platform/renderer/brdf.h"
#include "standin/renderer/world.h"

namespace standin {

class Renderer;

/// Adds what `brdf` reflects of every light to the context's colour, light selects and channels.
void addDirectLight(Renderer& renderer, RuxUtils::RuxoContext& context, RuxUtils::BRDFSampler& brdf);

/// The mean radiance that reaches the context's hit from other objects and from the background.
Color gatherIndirectLight(const IndirectLight& indirect, RuxUtils::RuxoContext& context);

} // namespace standin
