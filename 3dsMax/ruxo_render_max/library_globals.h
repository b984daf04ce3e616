#pragma once

#include "foundation/ruxutils/sync.h"
#include "platform/simulator/shared_globals.h"

/// The main plug-in's record. Null until `zorRuxoPassGlobals` has handed it in.
SharedGlobals* sharedGlobals();
void setSharedGlobals(SharedGlobals* globals);

/// `SharedGlobals::skipOptionalPasses`; false without the record.
bool getOptionsByte();

/// Guards what different simulators and particle shaders share while they prepare at the same time: the
/// scene manager, the parameter logger, the mesh trees, texture maps and user properties. Take no other lock
/// of the binding under it.
RuxUtils::CriticalSection& sharedSceneLock();
