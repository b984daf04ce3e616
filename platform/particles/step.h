#pragma once

#include "platform/particles/master_system.h"

class InOutNode;
class TP_CalculateList;

/// One step of a particle system's evaluation.
struct DYN {
    Ticks time = 0;
    Ticks stepTicks = 0;
    /// Since the simulation started.
    Ticks elapsedTicks = 0;
    MasterSystem* master = nullptr;
    InOutNode* currentNode = nullptr;
    /// Where a node whose inputs have changed signs up. May be null.
    TP_CalculateList* calculateList = nullptr;

    /// Adds `count` particles to the system and writes their indices to `ids`.
    void CreateParticles(int count, ParticleId* ids);
};

/// The nodes that wait to be calculated.
class TP_CalculateList {
public:
    virtual void DeleteThis() = 0;
    virtual void addNode(InOutNode* node) = 0;
    /// Calculates the nodes, which may run lists of their own, and forgets them.
    virtual void runForParticle(DYN& dyn) = 0;
    /// Forgets the nodes, after the last particle of a step.
    virtual void finishStep(DYN& dyn) = 0;

protected:
    ~TP_CalculateList() = default;
};

/// Null when memory runs out.
TP_CalculateList* TP_CreateCalculateList();

/// The length of a tick, in frames.
float FRAMEPERTICKS();
