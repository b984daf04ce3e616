#pragma once

#include <cstdint>

enum class Notification : int32_t {
    /// The call parameter is the node, as a ReferenceTarget.
    nodeChanged = 68,
};

struct NotifyInfo {
    Notification code;
    void* callParameter;
};

using NotifyProc = void (*)(void* parameter, const NotifyInfo& info);

/// The host calls `proc` with `parameter` for each such notification, until it is unregistered.
void RegisterNotification(NotifyProc proc, void* parameter, Notification code);
void unregisterNotification(NotifyProc proc, void* parameter, Notification code);
void broadcastNotification(Notification code, void* callParameter);
