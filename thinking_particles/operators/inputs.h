#pragma once

#include "platform/particles/ports.h"

#include <optional>

/// An operator's inputs during one calculation. `Port` is the enumeration of their numbers.
template <typename Port>
class Inputs {
public:
    Inputs(InOutNode& node, DYN& dyn) : node(node), dyn(dyn) {}

    bool isConnected(Port port) const { return node.isInputConnected(int(port)); }

    /// Nothing when the read fails. The result is `initial` when the input is not connected, and when its
    /// source has no value just now.
    template <typename Value>
    std::optional<Value> read(Port port, Value initial) const {
        if (isConnected(port) && !node.readInput(int(port), &initial, dyn)) return std::nullopt;
        return initial;
    }

    /// The input's value, or `parameter` if it gives none.
    template <typename Value>
    Value readOr(Port port, Value parameter) const {
        return read(port, parameter).value_or(parameter);
    }

    /// False when "On" is off, or cannot be read.
    bool isOn() const { return read<int32_t>(Port::on, 1).value_or(0) != 0; }

    /// The particle on "Particle", if there is one.
    std::optional<ParticleId> particle() const {
        const ParticleId id = readOr(Port::particle, noParticle);
        return id >= 0 ? std::optional(id) : std::nullopt;
    }

private:
    InOutNode& node;
    DYN& dyn;
};
