/*
 * Drives other operators once per particle and lets them read that particle's data. The pass
 * publishes the current id at its output while the nodes downstream run, and the data operator
 * turns that id into a position.
 */
#include "standin/particles/stock_operators.h"

#include "standin/particles/particles.h"

namespace standin {

int ParticlePass::InitInOutputs(InOutNode* node) {
    node->AddOutput(PortType::particle, PortStyle::output, 0);
    return 1;
}

int ParticlePass::EnumDyn(InOutNode* node, DynEvent event, void* data) {
    if (event == DynEvent::frameBegins) static_cast<FrameBeginning*>(data)->dyn->calculateList->addNode(node);
    return 0;
}

int ParticlePass::Calculate(int index, void* value, InOutNode* node, DYN& dyn) {
    // Outside a pass there is no current particle, and the read fails.
    if (index >= 0) {
        *static_cast<ParticleId*>(value) = current;
        return current != noParticle;
    }
    const std::vector<Particle>& all = static_cast<Particles*>(dyn.master)->all;
    // The count is taken before the loop, so particles born downstream during the pass get their
    // first turn in a later one.
    const auto count = static_cast<ParticleId>(all.size());
    for (current = 0; current < count; ++current) {
        if (!all[current].isAlive) continue;
        dyn.calculateList = &downstream;
        // Marks everything downstream as stale and queues it in the list set above, which then
        // runs for this particle alone.
        node->SetOutReCalculate(InOutNode::allOutputs, dyn);
        downstream.runForParticle(dyn);
    }
    current = noParticle;
    return 1;
}

int ParticleData::InitInOutputs(InOutNode* node) {
    node->AddInput(PortType::particle, PortStyle::mainInput);
    node->AddOutput(PortType::position, PortStyle::output, 0);
    return 1;
}

int ParticleData::Calculate(int index, void* value, InOutNode* node, DYN& dyn) {
    if (index < 0) return 1;
    ParticleId particle = noParticle;
    // A failed read is passed on, so a reader further down sees it as well.
    if (!node->readInput(particleInput, &particle, dyn) || particle < 0) return 0;
    *static_cast<Point3*>(value) = dyn.master->Position(particle);
    return 1;
}

} // namespace standin
