#pragma once

#include "foundation/os/module.h"

#include <cstdint>
#include <optional>

namespace ZORUtils {

/// A window of the system; an `HWND` on Windows.
using WindowHandle = void*;

/// The colours of the host's theme, with red in the low byte.
struct HostColors {
    uint32_t background = 0;
    uint32_t text = 0;
};

/// What message boxes and the progress window ask of the host application. They ask only on
/// user-interface threads.
class HostUI {
public:
    /// Whether the host runs without dialogs, as on a render farm.
    virtual bool isQuiet() const = 0;
    virtual WindowHandle mainWindow() const = 0;
    /// Nothing when the host has no colour manager.
    virtual std::optional<HostColors> colors() const = 0;
    /// The module instance that dialogs built in memory belong to.
    virtual os::ModuleHandle dialogInstance() const = 0;

protected:
    ~HostUI() = default;
};

/// Hands in the host, which stays the caller's. Without one, no dialog shows.
void setHostUI(const HostUI* host);

/// The host, when there is one and it is not quiet; otherwise null.
const HostUI* interactiveHost();

} // namespace ZORUtils
