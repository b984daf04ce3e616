#include "foundation/os/thread.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string_view>

namespace os {

bool Thread::start(Body threadBody, void* threadArgument, size_t stackBytes) {
    body = threadBody;
    argument = threadArgument;
    const auto entry = [](void* self) -> void* {
        const Thread& thread = *static_cast<Thread*>(self);
        thread.body(thread.argument);
        return nullptr;
    };

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackBytes != 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stackBytes, PTHREAD_STACK_MIN));
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, entry, this) == 0;
    pthread_attr_destroy(&attributes);
    if (started) handle = thread;
    return started;
}

void Thread::join() {
    if (!handle) return;
    pthread_join(handle, nullptr);
    handle = 0;
}

bool Thread::kill() {
    if (!handle) return true;
    constexpr time_t secondsToUnwind = 2;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += secondsToUnwind;
    pthread_cancel(handle);
    if (pthread_timedjoin_np(handle, nullptr, &deadline) != 0) return false;
    handle = 0;
    return true;
}

// Scheduling policies stand in for priorities: without privileges a nice value can never be taken back.
void Thread::setPriority(ThreadPriority priority) {
    constexpr int policies[] = {SCHED_OTHER, SCHED_BATCH, SCHED_IDLE};
    const sched_param none{};
    pthread_setschedparam(handle, policies[int(priority)], &none);
}

uint32_t currentThreadId() {
    thread_local const auto id = uint32_t(gettid());
    return id;
}

void setThreadName(const char* name) {
    constexpr size_t longestName = 15;
    char shortened[longestName + 1] = {};
    std::string_view(name).copy(shortened, longestName);
    pthread_setname_np(pthread_self(), shortened);
}

} // namespace os
