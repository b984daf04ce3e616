#include "foundation/os/recursive_lock.h"

#include <pthread.h>

namespace os {
namespace {

pthread_mutex_t* mutexIn(std::byte* storage) {
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

} // namespace

RecursiveLock::RecursiveLock() {
    static_assert(sizeof(pthread_mutex_t) <= sizeof native);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutexIn(native), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// A POSIX mutex either spins or is recursive.
RecursiveLock::RecursiveLock(uint32_t) : RecursiveLock() {}

RecursiveLock::~RecursiveLock() {
    pthread_mutex_destroy(mutexIn(native));
}

void RecursiveLock::enter() {
    pthread_mutex_lock(mutexIn(native));
}

void RecursiveLock::leave() {
    pthread_mutex_unlock(mutexIn(native));
}

} // namespace os
