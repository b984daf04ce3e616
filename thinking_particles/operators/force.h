#pragma once

#include "thinking_particles/operators/inputs.h"
#include "thinking_particles/operators/operator_random.h"
#include "thinking_particles/operators/simulator_operator.h"

class SimulatorGrid;

/// Carries a particle along with a simulator's velocity, and turns it with the flow's curl.
class ThinkingParticleForce final : public SimulatorOperator {
public:
    using Descriptor = DescriptorOf<ThinkingParticleForce>;
    static Descriptor descriptor;

    ThinkingParticleForce() : SimulatorOperator(descriptor) {}

    int EnumDyn(InOutNode*, DynEvent event, void*) override;
    /// There are no outputs: every call pushes the particle on the input.
    int Calculate(int, void*, InOutNode* node, DYN& dyn) override;

private:
    enum class Input { on, time, particle, influence, seed };

    void pushParticle(const Inputs<Input>& inputs, DYN& dyn);
    /// The share of the particle's velocity that the flow replaces in this step.
    float drawBlend(const Inputs<Input>& inputs, const DYN& dyn);
    /// How much of the flow a step covers.
    float flowDuration(const SimulatorGrid& grid, Ticks time) const;

    OperatorRandom random;
};
