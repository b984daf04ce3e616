#pragma once

#include "foundation/ruxutils/memory_tracker.h"

#include <cstdint>
#include <map>
#include <string>

/// The stand-in renderer's memory tags, and what its tracker has learnt about them.
namespace standin::memory {

/// Makes `tag` the calling thread's current one, and notes its name in the thread's memory record,
/// if it has one.
void enterTag(uint64_t tag, const char* name);

/// The calling thread's current tag; 0 until it has entered or inherited one.
uint64_t currentTag();

/// The threads that have begun to use the memory API and have not said that they are done.
int initializedThreads();

int registeredProviders();

/// The names that providers have handed to the tracker since the last call.
std::map<uint64_t, std::string> takeReportedTagNames();

} // namespace standin::memory
