#pragma once

#include "platform/particles/step.h"

/// What a port carries: an `int32_t`, a float, or three floats for positions, velocities and colours.
enum class PortType : int32_t {
    particle = 1,
    position = 2,
    velocity = 3,
    color = 20,
    onOff = 23,
    time = 24,
    real = 25,
    integer = 27,
};

/// How the particle host presents a port. It alone knows the meaning of the single bits.
enum class PortStyle : uint32_t { input = 4, mainInput = 12, output = 6, extraOutput = 22 };

/// An operator's place in a system's graph.
class InOutNode {
public:
    static constexpr int allOutputs = -1;

    /// Ports are numbered as they are added, the inputs after the automatic ones.
    virtual void AddInput(PortType type, PortStyle style) = 0;
    virtual void AddOutput(PortType type, PortStyle style, uint32_t extraFlags) = 0;

    virtual bool isInputConnected(int input) const = 0;
    virtual bool isOutputConnected(int output) const = 0;
    /// Asks the operator upstream, calculating it first if need be. False when the read fails; but that
    /// operator may also succeed and write nothing.
    virtual bool readInput(int input, void* value, DYN& dyn) = 0;
    /// Tells the operators that are connected to an output that its value has changed.
    virtual void SetOutReCalculate(int output, DYN& dyn) = 0;

protected:
    ~InOutNode() = default;
};
