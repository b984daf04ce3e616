/*
 * Sets the bits of three pieces of advice in the mute table of each simulator that has at most one
 * copy.
 */
#include "standin/preview/instancing_advice.h"

#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "standin/simulator/stage.h"

namespace standin {
namespace {

/// Message n is bit n % 32 of entry n / 32 of the table.
constexpr int messagesPerEntry = 32;

// Message 70, for example, is bit 6 of entry 2. The table first grows to hold that entry, and the
// other bits of the entry are kept.
void mute(StagedSimulator& simulator, SimulatorMessage message) {
    const int number = static_cast<int>(message), entry = number / messagesPerEntry;
    ParamBlock& table = simulator.mutes;
    if (table.count(simulator.mutesId) <= entry) table.setCount(simulator.mutesId, entry + 1);
    const int32_t bits = table.getInt(simulator.mutesId, 0, entry);
    // Shifts an unsigned 1, as the bit may be the sign bit of the entry.
    table.setInt(simulator.mutesId, 0, bits | int32_t(1u << number % messagesPerEntry), entry);
}

} // namespace

void muteInstancingAdvice(Stage& stage) {
    for (StagedSimulator& simulator : stage.simulators) {
        // An empty list counts as one instance too: the node itself.
        if (simulator.copies.size() > 1) continue;
        for (const SimulatorMessage advice :
             {SimulatorMessage::instancedFireLights, SimulatorMessage::instancedLightCache,
              SimulatorMessage::instancedBigGrids})
            mute(simulator, advice);
    }
}

} // namespace standin
