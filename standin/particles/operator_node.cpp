/*
 * Runs a graph of operators by pushing and pulling. A change is pushed along the readers, which
 * marks the nodes downstream as stale and queues them. Values are pulled the other way: a node
 * that reads an input has its source brought up to date first. Each connection is therefore stored
 * at both ends, as a wire at the input and as a reader at the source.
 */
#include "standin/particles/operator_node.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

int DynOP::SetInReCalculate(int, InOutNode* node, DYN& dyn) {
    // The node is queued before its readers, so that a source tends to run ahead of what depends
    // on it.
    if (dyn.calculateList) dyn.calculateList->addNode(node);
    node->SetOutReCalculate(InOutNode::allOutputs, dyn);
    return 1;
}

namespace standin {
namespace {

// The index that asks an operator to do its work, where 0 and up ask for the value of one output.
constexpr int wholeOperator = -1;

size_t sizeOf(PortType type) {
    const bool isTriple = type == PortType::position || type == PortType::velocity || type == PortType::color;
    return isTriple ? sizeof(Point3) : sizeof(float);
}

} // namespace

OperatorNode::OperatorNode(DynOP& op) : op(op) {
    // These come before the operator's own inputs and shift their indices: with both, the first
    // own input is 2, which is the index that ParticleData reads.
    if (op.AutoOnOffInput()) AddInput(PortType::onOff, PortStyle::input);
    AddInput(PortType::time, PortStyle::input);
    if (!op.InitInOutputs(this)) throw std::runtime_error("the operator could not make its ports");
}

void OperatorNode::AddInput(PortType type, PortStyle style) {
    inputs.push_back({type, style});
    // Keeps wires parallel to inputs, so one index serves both.
    wires.emplace_back();
}

void OperatorNode::AddOutput(PortType type, PortStyle style, uint32_t) {
    outputs.push_back({type, style});
}

int OperatorNode::findPort(std::u16string_view name, bool isInput) {
    for (int index = 0; index < std::ssize(isInput ? inputs : outputs); ++index)
        if (op.GetInOutputName(this, index, isInput) == name) return index;
    throw std::out_of_range("the operator has no such port");
}

void OperatorNode::attach(int input, OperatorNode& source, int output) {
    if (inputs[input].type != source.outputs[output].type)
        throw std::invalid_argument("the ports do not match");
    wires[input] = {true, &source, output};
    source.readers.push_back({this, input, output});
}

void OperatorNode::connect(std::u16string_view input, OperatorNode& source, std::u16string_view output) {
    attach(findPort(input, true), source, source.findPort(output, false));
}

void OperatorNode::feedBytes(std::u16string_view input, std::string bytes) {
    const int index = findPort(input, true);
    if (bytes.size() != sizeOf(inputs[index].type))
        throw std::invalid_argument("the value does not fit the port");
    wires[index] = {.isConnected = true, .constant = std::move(bytes)};
}

void OperatorNode::feedNothing(std::u16string_view input) {
    wires[findPort(input, true)] = {.isConnected = true};
}

bool OperatorNode::isOutputConnected(int output) const {
    return std::ranges::count(readers, output, &Reader::output) > 0;
}

bool OperatorNode::readInput(int input, void* value, DYN& dyn) {
    const Wire& wire = wires.at(input);
    // An empty constant copies no bytes, and so reports a failed read.
    if (!wire.source) return wire.constant.copy(static_cast<char*>(value), wire.constant.size()) > 0;
    DynOP& upstream = wire.source->op;
    // A generator is only asked for its present output. Calculating it here would start its whole
    // pass in the middle of a read.
    if (upstream.Type() != OperatorType::generator) wire.source->calculate(dyn);
    upstream.cachedTimes[1] = dyn.time;
    return upstream.Calculate(wire.output, value, wire.source, dyn) != 0;
}

void OperatorNode::SetOutReCalculate(int output, DYN& dyn) {
    for (const Reader& reader : readers) {
        if (output != allOutputs && output != reader.output) continue;
        // Without this, calculate() would return at once for a node that has already run for an
        // earlier particle.
        reader.node->invalidate();
        reader.node->op.SetInReCalculate(reader.input, reader.node, dyn);
    }
}

bool OperatorNode::isGenerated() const {
    // Searches up the wires recursively, which relies on their forming no loop.
    const auto isFromGenerator = [](const Wire& wire) { return wire.source && wire.source->isGenerated(); };
    return op.Type() == OperatorType::generator || std::ranges::any_of(wires, isFromGenerator);
}

void OperatorNode::calculate(DYN& dyn) {
    // The mark is cleared before the work, so a node runs once per invalidation however many
    // readers pull on it.
    if (!std::exchange(isStale, false)) return;
    // Calculations nest when an input is read, so the caller's node is put back afterwards.
    InOutNode* const caller = std::exchange(dyn.currentNode, this);
    op.cachedTimes[0] = dyn.time;
    op.Calculate(wholeOperator, nullptr, this, dyn);
    dyn.currentNode = caller;
}

} // namespace standin
