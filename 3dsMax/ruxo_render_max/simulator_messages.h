#pragma once

#include "foundation/zorutils/ui/message_box.h"
#include "platform/simulator/parameter_accessor.h"

/// The messages that a simulator can mute. Stored scenes hold these numbers.
enum class SimulatorMessage : int32_t {
    tooFewTransparencyLevels = 1,
    noGridVelocity = 3,
    choppyParticles = 7,
    lightCacheWithProgressiveSampler = 9,
    cutterHasOpenEdges = 10,
    field3dReadFailed = 11,
    gridDownsampled = 14,
    giWithoutFireLights = 15,
    fullyVisibleFireWithProbabilisticShading = 22,
    field3dOutOfMemory = 24,
    openVdbOutOfMemory = 25,
    choppyVelocityBlend = 32,
    cacheDamaged = 34,
    instancedFireLights = 35,
    instancedLightCache = 36,
    instancedBigGrids = 37,
    tooFewLevelsForInstances = 39,
    cacheOutOfMemory = 40,
};

/// Shows a message that the user can mute in the "dontshow" table of `owner`; see showMutableMessage.
void showRecordMessage(ParameterAccessor& owner, const char* text, int messageNumber, MessageKind kind);

void showSimulatorMessage(ParameterAccessor& simulator, const char* text, SimulatorMessage message,
                          MessageKind kind = MessageKind::warning);
bool isSimulatorMessageMuted(ParameterAccessor& simulator, SimulatorMessage message);

/// The node's name in UTF-8, for messages and the log. Empty without a node.
ZorString nodeNameOf(const INode* node);
