#pragma once

#include "platform/particles/dyn_op.h"

#include <string>
#include <string_view>
#include <vector>

namespace standin {

/// An operator with its ports and wires. Ports go by their names; a wrong name or type throws.
class OperatorNode final : public InOutNode {
public:
    struct Port {
        PortType type;
        PortStyle style;
    };

    /// Adds the automatic inputs, and has the operator add the rest.
    explicit OperatorNode(DynOP& op);

    void connect(std::u16string_view input, OperatorNode& source, std::u16string_view output);
    /// Connects an input to a value that never changes.
    template <typename Value>
    void feed(std::u16string_view input, const Value& value) {
        feedBytes(input, {reinterpret_cast<const char*>(&value), sizeof value});
    }
    /// Connects an input to something that cannot be read.
    void feedNothing(std::u16string_view input);
    /// Takes over the wires of `original`, with `copyOf(node)` in the place of each source.
    template <typename Lookup>
    void copyWires(const OperatorNode& original, Lookup copyOf) {
        wires = original.wires;
        for (int input = 0; input < std::ssize(wires); ++input)
            if (wires[input].source) attach(input, copyOf(*wires[input].source), wires[input].output);
    }

    void AddInput(PortType type, PortStyle style) override;
    void AddOutput(PortType type, PortStyle style, uint32_t extraFlags) override;
    bool isInputConnected(int input) const override { return wires.at(input).isConnected; }
    bool isOutputConnected(int output) const override;
    bool readInput(int input, void* value, DYN& dyn) override;
    void SetOutReCalculate(int output, DYN& dyn) override;

    /// Whether the node is a generator, or lies downstream of one.
    bool isGenerated() const;
    void invalidate() { isStale = true; }
    /// Has the operator do its work, unless it has since the node was last invalidated.
    void calculate(DYN& dyn);

    DynOP& op;
    std::vector<Port> inputs;
    std::vector<Port> outputs;

private:
    struct Wire {
        bool isConnected = false;
        OperatorNode* source = nullptr;
        int output = 0;
        /// Without a source: the value, or empty for an input that cannot be read.
        std::string constant = {};
    };
    struct Reader {
        OperatorNode* node;
        int input;
        int output;
    };

    int findPort(std::u16string_view name, bool isInput);
    void attach(int input, OperatorNode& source, int output);
    void feedBytes(std::u16string_view input, std::string bytes);

    /// One for each input.
    std::vector<Wire> wires;
    std::vector<Reader> readers;
    bool isStale = true;
};

} // namespace standin
