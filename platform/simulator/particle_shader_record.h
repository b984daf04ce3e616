#pragma once

#include "platform/host/node.h"
#include "platform/simulator/displacement_sampler.h"
#include "platform/simulator/parameter_accessor.h"
#include "platform/simulator/particle_system_reader.h"

#include <cstddef>
#include <memory>

class IParticleShader3dsMax;
class SimulatorRecord;
class VolumeShader;

namespace RuxUtils {
class RuxRenderObject;
}

enum class ParticleRecordFlag : uint32_t {
    /// `prepareFrame` does nothing.
    suspended = 0x1,
};

/// The operations of a ParticleShaderRecord.
///
/// As a reference maker it holds the mesh trees of the cutter and of the glass, and hands them on to its
/// shader's `cutterTree` and `glassMesh` whenever a reference is replaced. The trees' code is the library's:
/// drop them before unloading.
class ParticleSources : public ReferenceMaker {
public:
    static constexpr int cutterReference = 1;
    static constexpr int glassReference = 2;

    /// For a reader's `prepareCollection`.
    virtual void* getReaderContext() = 0;
    /// A new reader that the caller deletes. Null when the node, which may be null, has no particles.
    virtual ParticleSystemReader* getParticleReader(INode* node) = 0;
    /// The simulator's shader, or null. The caller gets a reference of the frame registry to `frame`.
    virtual VolumeShader* getLiquidShader(INode* node, SimulatorRecord* simulator, double time,
                                          ZorvaneFrameData*& frame) = 0;

    std::byte reserved0[864 - sizeof(ReferenceMaker)]{};
};

/// The settings of a ParticleShaderRecord, and what follows them in memory.
class ParticleShaderSettings : public ParameterAccessor {
public:
    std::byte reserved1[48]{};
    Flags<ParticleRecordFlag> recordFlags;
    /// Of the system that is being collected; null between builds.
    std::unique_ptr<ParticleSystemReader> reader;

protected:
    ~ParticleShaderSettings() = default;
};

/// One particle shader of the scene as the render library sees it. The main plug-in owns it.
class ParticleShaderRecord : public ParticleSources,
                             public ParticleShaderSettings,
                             public DisplacementSampler {
public:
    ParameterAccessor& params() { return *this; }
    DisplacementSampler& displacementSampler() { return *this; }

    alignas(8) std::byte reserved2[400 - sizeof(DisplacementSampler)]{};
    ParticleIndexList particleIndexList;
    /// The main plug-in makes and deletes it through the library's exports.
    IParticleShader3dsMax* shader = nullptr;
    /// The shader makes and deletes it.
    RuxUtils::RuxRenderObject* renderObject = nullptr;
    /// Without the first `prepareFrame` does nothing; without the second no particles are built.
    bool prepareEnabled = true;
    bool buildEnabled = true;
};

static_assert(offsetof(ParticleShaderRecord, recordFlags) == 920 &&
              offsetof(ParticleShaderRecord, reader) == 928 &&
              offsetof(ParticleShaderRecord, displacementOn) == 1001 &&
              offsetof(ParticleShaderRecord, particleIndexList) == 1336 &&
              offsetof(ParticleShaderRecord, shader) == 1368 &&
              offsetof(ParticleShaderRecord, renderObject) == 1376 &&
              offsetof(ParticleShaderRecord, prepareEnabled) == 1384 &&
              offsetof(ParticleShaderRecord, buildEnabled) == 1385);
