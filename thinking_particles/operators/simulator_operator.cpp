/*
 * Carries what simulator operators have in common: the parameter block, its rollout, cloning and
 * the ports, driven by the class descriptor. Ports are added in the descriptor's order and their
 * names are looked up in that same order, so the two must stay in step.
 */
#include "thinking_particles/operators/simulator_operator.h"

#include "thinking_particles/operators/parameter_defs.h"

#include <utility>

SimulatorOperator::SimulatorOperator(OperatorDescriptor& descriptor) : ownClass(descriptor) {
    descriptor.MakeAutoParamBlocks(this);
}

SimulatorOperator::~SimulatorOperator() {
    // The rollout shows the parameter block, so it is closed before the reference to that block
    // goes.
    closeRollout();
    deleteAllReferences();
}

INode* SimulatorOperator::simulatorNode() const {
    return pblock->getNode(simulatorNodeId);
}

void SimulatorOperator::BeginEditParams(IObjParam* editor, Flags<EditFlag>, Animatable*) {
    // EndEditParams leaves the rollout open unless it gets removeRollout; a map that is still
    // there is given the block again instead of being made twice.
    if (paramMap) return paramMap->setParamBlock(pblock);
    constexpr int category = 4000;
    const RolloutDesc& rollout = described().parameters.rollout;
    paramMap = CreateRParamMap2(/*mapId=*/0, pblock, GetRightIRendParams(editor), ownClass.moduleInstance(),
                                rollout.dialog, name(), /*flags=*/0, rollout.procedure, category);
}

void SimulatorOperator::EndEditParams(IObjParam*, Flags<EditFlag> flags, Animatable*) {
    if (flags.has(EditFlag::removeRollout)) closeRollout();
}

void SimulatorOperator::closeRollout() {
    if (paramMap) DestroyRParamMap2(std::exchange(paramMap, nullptr));
}

RefResult SimulatorOperator::NotifyRefChanged(Interval, ReferenceTarget* target, PartId, RefMessage message,
                                              bool) {
    if (message == RefMessage::change && target == ownReference) voidCachedTimes();
    return RefResult::succeed;
}

SimulatorOperator* SimulatorOperator::Clone(RemapDir& remap) {
    auto* copy = static_cast<SimulatorOperator*>(ownClass.create());
    ReferenceTarget* parameters = copy ? remap.cloneReference(pblock) : nullptr;
    // Covers both failures, as a missing copy leaves `parameters` null too, and deleting null does
    // nothing.
    if (!parameters) {
        delete copy;
        return nullptr;
    }
    // Takes the place of the block that the constructor asked for.
    copy->ReplaceReference(0, parameters);
    BaseClone(this, copy, remap);
    return copy;
}

int SimulatorOperator::InitInOutputs(InOutNode* node) {
    for (const PortDef& port : described().inputs) node->AddInput(port.type, port.style);
    for (const PortDef& port : described().outputs) node->AddOutput(port.type, port.style, 0);
    return 1;
}

const char16_t* SimulatorOperator::GetInOutputName(InOutNode*, int index, bool isInput) const {
    if (index < 0) return nullptr;
    auto position = size_t(index);
    if (isInput) {
        const auto automatic = described().automaticInputs;
        if (position < automatic.size()) return automatic[position];
        // Automatic inputs are numbered ahead of the listed ones: with two of them, input 2 is the
        // first listed input. An output's index is used as it is.
        position -= automatic.size();
    }
    const std::span<const PortDef> ports = isInput ? described().inputs : described().outputs;
    return position < ports.size() ? ports[position].name : nullptr;
}
