/*
 * Keeps a Windows event handle in the object's own bytes and builds the waits on it. The handle
 * goes in and out by memcpy, since the storage is a plain byte array.
 */
#include "foundation/os/event.h"

#include <windows.h>

#include <cstring>

namespace os {
namespace {

constexpr DWORD anyWindowMessage = 0x1DFF;

HANDLE handleIn(const std::byte* storage) {
    HANDLE handle;
    std::memcpy(&handle, storage, sizeof handle);
    return handle;
}

DWORD timeOut(int milliseconds) {
    // Negative times become 0, because -1 as a DWORD would be INFINITE.
    return milliseconds > 0 ? DWORD(milliseconds) : 0;
}

} // namespace

Event::Event(Reset mode) {
    static_assert(sizeof(HANDLE) <= sizeof native);
    const HANDLE handle = CreateEventW(nullptr, mode == Reset::manual, FALSE, nullptr);
    std::memcpy(native, &handle, sizeof handle);
}

Event::~Event() {
    if (isValid()) CloseHandle(handleIn(native));
}

bool Event::isValid() const {
    // CreateEventW reports failure with null, not with INVALID_HANDLE_VALUE.
    return handleIn(native) != nullptr;
}

void Event::set() {
    SetEvent(handleIn(native));
}

void Event::reset() {
    ResetEvent(handleIn(native));
}

void Event::wait() {
    WaitForSingleObject(handleIn(native), INFINITE);
}

bool Event::wait(int milliseconds) {
    return WaitForSingleObject(handleIn(native), timeOut(milliseconds)) == WAIT_OBJECT_0;
}

bool Event::waitUnlessMessage(int milliseconds) {
    const HANDLE handle = handleIn(native);
    // MWMO_INPUTAVAILABLE also ends the wait for messages that were seen earlier but are still
    // queued. A message yields WAIT_OBJECT_0 + 1, so the result is false.
    return MsgWaitForMultipleObjectsEx(1, &handle, timeOut(milliseconds), anyWindowMessage,
                                       MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

Event& Event::waitForEither(Event& first, Event& second) {
    const HANDLE handles[] = {handleIn(first.native), handleIn(second.native)};
    // When both are set, the lower index is reported and only that event is consumed.
    return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 ? first : second;
}

} // namespace os
