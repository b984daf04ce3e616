#include "foundation/os/thread_local_slot.h"

#include <windows.h>

namespace os {

ThreadLocalSlot::ThreadLocalSlot() : key(TlsAlloc()) {
    static_assert(noSlot == TLS_OUT_OF_INDEXES);
}

ThreadLocalSlot::~ThreadLocalSlot() {
    if (key != noSlot) TlsFree(key);
}

void* ThreadLocalSlot::get() const {
    return key != noSlot ? TlsGetValue(key) : nullptr;
}

void ThreadLocalSlot::set(void* value) {
    if (key != noSlot) TlsSetValue(key, value);
}

} // namespace os
