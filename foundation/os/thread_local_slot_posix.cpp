#include "foundation/os/thread_local_slot.h"

#include <pthread.h>

namespace os {

ThreadLocalSlot::ThreadLocalSlot() {
    if (pthread_key_create(&key, nullptr) != 0) key = noSlot;
}

ThreadLocalSlot::~ThreadLocalSlot() {
    if (key != noSlot) pthread_key_delete(key);
}

void* ThreadLocalSlot::get() const {
    return key != noSlot ? pthread_getspecific(key) : nullptr;
}

void ThreadLocalSlot::set(void* value) {
    if (key != noSlot) pthread_setspecific(key, value);
}

} // namespace os
