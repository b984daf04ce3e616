#pragma once

#include "foundation/ruxutils/sync.h"
#include "platform/host/types.h"

class ParticleShaderRecord;

/// Held while any particle shader prepares or builds, so that only one at a time has its raw particles.
RuxUtils::CriticalSection& particleBuildLock();

/// Gives the record's shader its settings, its maps, its meshes and its liquid as they are at `time`.
void prepareRenderData(ParticleShaderRecord& record, Ticks time);

/// Builds the particles for the time last prepared. When the user stops it the render is aborted, and when
/// memory runs out the renderer is told; either way the frame's data are freed.
void buildPerFrameData(ParticleShaderRecord& record);
