#pragma once

#include "standin/particles/stock_operators.h"
#include "tests/support/near.h"
#include "tests/support/particle_scene.h"

namespace test {

inline constexpr Ticks frameTicks = 160;

inline auto constant(auto value) {
    return [value](const Vector&) { return value; };
}

/// Notes the value of its input each time it runs. A read that gives none notes zero.
template <typename Value>
class Probe final : public DynOP {
public:
    explicit Probe(PortType type) : type(type) {}

    const char16_t* name() const override { return u"Probe"; }
    int InitInOutputs(InOutNode* node) override { return node->AddInput(type, PortStyle::input), 1; }
    const char16_t* GetInOutputName(InOutNode*, int index, bool) const override {
        return index == valueInput ? u"Value" : u"";
    }
    int Calculate(int, void*, InOutNode* node, DYN& dyn) override {
        return node->readInput(valueInput, &seen.emplace_back(), dyn);
    }

    std::vector<Value> seen;

private:
    static constexpr int valueInput = 2;
    const PortType type;
};

struct OperatorTest : testing::Test, ParticleScene {
    /// The values that an output will have, one for each time that the operators downstream run.
    template <typename Value>
    const std::vector<Value>& watch(const Operator& source, const char16_t* output,
                                    PortType type = PortType::real) {
        auto* probe = new Probe<Value>(type);
        system.add(probe).connect(u"Value", source.node, output);
        return probe->seen;
    }

    /// Has `reader` run for every particle in each step.
    void passParticlesTo(const Operator& reader) {
        reader.node.connect(u"Particle", system.add(new standin::ParticlePass), u"Particle");
    }

    /// A Birth operator that finds a candidate in every place that it tests.
    Operator addCertainBirth(INode* simulator) {
        return add(birthClass, simulator).set(u"combine", 1).set(u"use_t", 0).set(u"use_s", 0);
    }

    /// The group that a Birth operator says it uses, or null.
    static PGroup* groupOf(standin::OperatorNode& birth) {
        GroupTable used;
        birth.op.EnumDyn(&birth, DynEvent::listUsedGroups, &used);
        return used.begin() == used.end() ? nullptr : *used.begin();
    }
};

} // namespace test
