#pragma once

#include "standin/simulator/tuvo_writer.h"

// The payloads in which a Tuvo file keeps its particle systems.

namespace standin {

/// Names, counts, channel masks and tags, and the box around all the particles.
Bytes encodeSystemList(std::span<const TuvoParticleSystem> systems);

/// For `ParticleLayout::chunk`.
Bytes encodeParticleChunk(std::span<const TuvoParticleSystem> systems);

/// For the two layouts that are header records.
Bytes encodeParticleRecord(std::span<const TuvoParticleSystem> systems, ParticleLayout layout);

} // namespace standin
