#pragma once

#include "thinking_particles/operators/birth_parameters.h"
#include "thinking_particles/operators/operator_random.h"
#include "thinking_particles/operators/simulator_operator.h"

/// Gives birth to particles where a simulator's channels pass its curves.
class ThinkingParticleBirth final : public SimulatorOperator {
public:
    using Descriptor = DescriptorOf<ThinkingParticleBirth>;
    static Descriptor descriptor;

    /// The rollout's dialog procedure, of which there is one. Windows only.
    class UIManager;

    ThinkingParticleBirth();
    ~ThinkingParticleBirth() override;

    void BeginEditParams(IObjParam* editor, Flags<EditFlag> flags, Animatable* previous) override;
    void EndEditParams(IObjParam* editor, Flags<EditFlag> flags, Animatable* next) override;

    int paramBlockCount() const override { return 1; }
    IParamBlock2* paramBlock(int) override { return pblock; }
    /// Callers know the block as 0, and not by the id in its description.
    IParamBlock2* paramBlockById(int32_t blockId) override { return blockId == 0 ? pblock : nullptr; }

    IOResult Save(ISave* file) override;
    IOResult Load(ILoad* file) override;
    ThinkingParticleBirth* Clone(RemapDir& remap) override;

    OperatorType Type() const override { return OperatorType::generator; }
    /// The operator has an "On" input of its own.
    int AutoOnOffInput() const override { return 0; }
    int EnumDyn(InOutNode*, DynEvent event, void* data) override;
    int SetInReCalculate(int, InOutNode* node, DYN& dyn) override;
    /// The outputs have values only while the operators downstream run for a newborn particle.
    int Calculate(int index, void* value, InOutNode* node, DYN& dyn) override;

    /// Makes the curve a single hill.
    void resetDiagram(const BirthCurve& curve);

private:
    class Step;

    enum class Input {
        time,
        on,
        particle,
        position,
        birthRate,
        seed,
        lifespan,
        lifespanVariation,
        size,
        sizeVariation,
        mass,
        massVariation,
    };
    enum class Output { bornParticle, frameCounter, animationCounter };

    void onGroupDeleted(const PGroup& deleted);
    IOResult loadChunk(ILoad& file);
    void writeOutput(Output output, int32_t& value) const;

    // These do nothing on Linux, which has no rollouts.
    static ParamMap2UserDlgProc* rolloutProcedure();
    void enterRollout();
    void refreshGroupList();
    void leaveRollout();

    /// The group that new particles join, or null. It is no reference: events keep it valid.
    PGroup* group = nullptr;
    OperatorRandom random;
    /// Runs the operators downstream. Null if there was no memory for it.
    TP_CalculateList* const calculateList = TP_CreateCalculateList();
    ParticleId bornParticle = noParticle;
    /// The births since the frame began, and since the simulation did.
    int32_t frameCounter = 0;
    int32_t animationCounter = 0;
};
