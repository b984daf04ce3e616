#pragma once

#include "platform/particles/dyn_op.h"
#include "thinking_particles/operators/operator_descriptor.h"

class INode;

/// An operator that reads a simulator's cache: its names, ports, parameter block and rollout, as its
/// descriptor gives them.
class SimulatorOperator : public DynOP {
public:
    ~SimulatorOperator() override;

    ClassId ClassID() const override { return described().classId; }
    const char16_t* className() const override { return described().name; }
    const char16_t* name() const override { return described().name; }

    void BeginEditParams(IObjParam* editor, Flags<EditFlag>, Animatable* previous) override;
    void EndEditParams(IObjParam*, Flags<EditFlag> flags, Animatable* next) override;

    int subAnimCount() const override { return 1; }
    Animatable* subAnim(int) override { return pblock; }
    const char16_t* subAnimName(int) const override { return u"Parameter"; }
    int referenceCount() const override { return 1; }
    ReferenceTarget* GetReference(int) override { return pblock; }
    void SetReference(int, ReferenceTarget* target) override { pblock = static_cast<IParamBlock2*>(target); }
    RefResult NotifyRefChanged(Interval, ReferenceTarget* target, PartId, RefMessage message, bool) override;
    SimulatorOperator* Clone(RemapDir& remap) override;

    int InitInOutputs(InOutNode* node) override;
    const char16_t* GetInOutputName(InOutNode*, int index, bool isInput) const override;

    /// Null only in an operator that ran out of memory while it was made, which the host never sees.
    IParamBlock2* pblock = nullptr;

protected:
    explicit SimulatorOperator(OperatorDescriptor& descriptor);

    /// The simulator that the user picked, or null.
    INode* simulatorNode() const;
    void voidCachedTimes() { cachedTimes.fill(noTime); }
    void closeRollout();

    /// The rollout while it is open.
    IParamMap2* paramMap = nullptr;

private:
    const OperatorClass& described() const { return ownClass.described; }

    OperatorDescriptor& ownClass;
};
