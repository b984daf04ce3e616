#include "foundation/os/recursive_lock.h"

#include <windows.h>

namespace os {
namespace {

CRITICAL_SECTION* sectionIn(std::byte* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

} // namespace

RecursiveLock::RecursiveLock() {
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof native);
    InitializeCriticalSection(sectionIn(native));
}

RecursiveLock::RecursiveLock(uint32_t spinCount) {
    InitializeCriticalSectionAndSpinCount(sectionIn(native), spinCount);
}

RecursiveLock::~RecursiveLock() {
    DeleteCriticalSection(sectionIn(native));
}

void RecursiveLock::enter() {
    EnterCriticalSection(sectionIn(native));
}

void RecursiveLock::leave() {
    LeaveCriticalSection(sectionIn(native));
}

} // namespace os
