#pragma once

#include "standin/particles/calculate_list.h"

// The particle host's own operators, as far as the plug-in's need them to feed their inputs.

namespace standin {

/// Runs the operators after it for each living particle, which its output "Particle" names.
class ParticlePass final : public DynOP {
public:
    const char16_t* name() const override { return u"Particle Pass"; }
    OperatorType Type() const override { return OperatorType::generator; }
    int InitInOutputs(InOutNode* node) override;
    const char16_t* GetInOutputName(InOutNode*, int, bool isInput) const override {
        return isInput ? u"" : u"Particle";
    }
    int EnumDyn(InOutNode* node, DynEvent event, void* data) override;
    int Calculate(int index, void* value, InOutNode* node, DYN& dyn) override;

private:
    CalculateList downstream;
    ParticleId current = noParticle;
};

/// Gives the "Position" of its "Particle". Without a particle the output cannot be read.
class ParticleData final : public DynOP {
public:
    const char16_t* name() const override { return u"Particle Data"; }
    int InitInOutputs(InOutNode* node) override;
    const char16_t* GetInOutputName(InOutNode*, int index, bool isInput) const override {
        return !isInput ? u"Position" : index == particleInput ? u"Particle" : u"";
    }
    int Calculate(int index, void* value, InOutNode* node, DYN& dyn) override;

private:
    static constexpr int particleInput = 2;
};

} // namespace standin
