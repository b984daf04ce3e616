#pragma once

#include "thinking_particles/operators/simulator_operator.h"

class SimulatorGrid;

/// Offers a simulator's channels at a position in the world. Outside the grid, and without a frame, they
/// are all 0.
class ThinkingParticleSample final : public SimulatorOperator {
public:
    using Descriptor = DescriptorOf<ThinkingParticleSample>;
    static Descriptor descriptor;

    ThinkingParticleSample() : SimulatorOperator(descriptor) {}

    int Calculate(int index, void* value, InOutNode* node, DYN& dyn) override;

private:
    enum class Input { on, time, position };
    enum class Output { velocity, smoke, temperature, fuel, color, viscosity, speed };

    /// Only the outputs that are connected get sampled.
    struct Readings {
        /// In world units per tick.
        Vector velocity{};
        float smoke = 0.0f;
        float temperature = 0.0f;
        float fuel = 0.0f;
        Vector color{};
        float viscosity = 0.0f;
        /// The length of `velocity` when that is sampled; otherwise the cache's speed channel, unscaled.
        float speed = 0.0f;
    };

    Readings takeReadings(InOutNode& node, DYN& dyn) const;
    static Readings sampleAt(const SimulatorGrid& grid, const Vector& g, const InOutNode& node,
                             Ticks stepTicks);
    void writeOutput(Output output, void* value) const;

    Readings readings;
};
