#pragma once

#include "platform/simulator/particle_system_reader.h"
#include "standin/simulator/simulator.h"

#include <memory>

namespace standin {

/// The object of a node that a particle shader can list.
class ParticleSource : public Object {
public:
    static constexpr uint64_t interfaceId = 0x4e3430ae;

    SuperClassId superClassId() const override { return SuperClassId::geometry; }
    void* GetInterface(uint64_t id) override { return id == interfaceId ? this : nullptr; }

    virtual std::unique_ptr<ParticleSystemReader> newReader() = 0;
};

/// One particle system of a simulator's cache, at the scene's time and where the simulator's node stands. Its
/// readers give ages in frames.
class ParticleGroup final : public ParticleSource {
public:
    ParticleGroup(const Simulator& simulator, const INode& simulatorNode, std::string systemName)
        : simulator(simulator), simulatorNode(simulatorNode), systemName(std::move(systemName)) {}

    std::unique_ptr<ParticleSystemReader> newReader() override;

    const Simulator& simulator;
    const INode& simulatorNode;
    const std::string systemName;
};

} // namespace standin
