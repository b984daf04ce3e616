/*
 * Plays the user-interface side of the host: the object registers itself and its thread's record
 * in global hooks, then answers queries from fields that a test may change at any time. A mute
 * table backed by a vector goes with it.
 */
#pragma once

#include "foundation/os/thread.h"
#include "foundation/zorutils/ui/host_ui.h"
#include "foundation/zorutils/ui/mutable_message.h"
#include "foundation/zorutils/ui/ui_threads.h"

#include <vector>

namespace test {

/// While it lives, the thread that made it is the test program's user-interface thread, and it is the host.
struct InteractiveHost final : ZORUtils::HostUI {
    UIThreadRecord threads = {.firstThreadId = os::currentThreadId()};
    bool quiet = false;
    ZORUtils::WindowHandle window;
    std::optional<ZORUtils::HostColors> theme;

    explicit InteractiveHost(ZORUtils::WindowHandle main = nullptr) : window(main) {
        // The hook keeps a pointer into this object, so the object must not move or be copied
        // while registered.
        setUIThreadRecord(&threads);
        ZORUtils::setHostUI(this);
    }
    InteractiveHost(const InteractiveHost&) = delete;
    ~InteractiveHost() {
        // Both hooks go back to null, not to an earlier host, so hosts cannot be nested.
        setUIThreadRecord(nullptr);
        ZORUtils::setHostUI(nullptr);
    }

    bool isQuiet() const override { return quiet; }
    ZORUtils::WindowHandle mainWindow() const override { return window; }
    std::optional<ZORUtils::HostColors> colors() const override { return theme; }
    os::ModuleHandle dialogInstance() const override { return nullptr; }
};

struct MuteList final : MuteTable {
    std::vector<int32_t> entries;

    int count() const override { return int(entries.size()); }
    // An index out of range throws; a negative one turns into a huge size_t and throws too.
    int32_t entry(int index) const override { return entries.at(size_t(index)); }
    void append(int32_t value) override { entries.push_back(value); }
    void setEntry(int index, int32_t value) override { entries.at(size_t(index)) = value; }
};

} // namespace test
