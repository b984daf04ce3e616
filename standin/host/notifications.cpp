/*
 * Keeps one list of listeners for the whole process and calls those that registered for a code
 * when it is broadcast. A mutex guards the list, but is not held during the calls.
 */
#include "platform/host/notifications.h"

#include <mutex>
#include <vector>

namespace {

struct Listener {
    NotifyProc proc;
    void* parameter;
    Notification code;

    bool operator==(const Listener&) const = default;
};

std::mutex listenersMutex;
std::vector<Listener> listeners;

std::vector<Listener> currentListeners() {
    const std::lock_guard lock(listenersMutex);
    return listeners;
}

} // namespace

void RegisterNotification(NotifyProc proc, void* parameter, Notification code) {
    const std::lock_guard lock(listenersMutex);
    listeners.push_back({proc, parameter, code});
}

void unregisterNotification(NotifyProc proc, void* parameter, Notification code) {
    const std::lock_guard lock(listenersMutex);
    // Removes every registration equal in all three parts, so one call undoes repeated
    // registrations.
    std::erase(listeners, Listener{proc, parameter, code});
}

void broadcastNotification(Notification code, void* callParameter) {
    // Walking a copy lets a procedure register or unregister without a deadlock. One that is
    // unregistered meanwhile may still be called in this round.
    for (const Listener& listener : currentListeners()) {
        if (listener.code == code) listener.proc(listener.parameter, {code, callParameter});
    }
}
