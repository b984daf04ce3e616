#pragma once

#include "foundation/zorutils/ui/host_ui.h"
#include "foundation/zorutils/ui/progress_readout.h"
#include "foundation/zorutils/ui/progress_window.h"
#include "foundation/zorutils/ui/window_win32.h"

#include <atomic>

namespace ZORUtils {

/// Two rows of text, a bar and a "Cancel" button. `begin`, `update`, `end` and `setText` belong to the
/// thread that made the window; the progress, the total and the abort flag may be used from any.
class ZorvaneProgressWnd final : public CIWnd, public RuxUtils::ProgressCallback {
public:
    /// Builds the window, hidden. `owner` is disabled while it shows.
    ZorvaneProgressWnd(HWND owner, std::optional<HostColors> hostColors);
    ~ZorvaneProgressWnd() override;

    int resetTotal() override { return 0; }
    /// Stores any value; 0 or less leaves the bar and the times as they are.
    int setTotal(int value) override { return total.exchange(value); }
    int getTotal() override { return total; }
    void setProgress(int value) override { progress = value; }
    int getProgress() override { return progress; }
    void setText(const char* text) override;

    int getAbort() override { return abortFlag; }
    void setAbort(int abort) override;

    bool canUpdate() override { return true; }
    /// Redraws, and delivers the thread's waiting messages.
    void update() override;
    void threadsBegin() override {}
    void threadsEnd() override {}
    void begin() override;
    void end() override;
    void vprint(RuxUtils::MessageLevel, const char*, va_list) override {}

private:
    const HWND parent;
    const std::optional<HostColors> colors;
    /// Null when the host has no colours.
    const HBRUSH background;
    HFONT font = nullptr;
    HWND textRow = nullptr;
    HWND timesRow = nullptr;
    HWND bar = nullptr;
    bool isShown = false;

    std::atomic<int> progress = 0;
    std::atomic<int> total = 0;
    std::atomic<int> abortFlag = 0;
    ProgressReadout readout;

    bool usesBackBuffer() const override { return false; }
    HBRUSH onCtlColor(HWND control, HDC context) override;
    bool onEraseBkgnd(HDC context) override;
    void onCommand(int id) override;

    void addControls();
    void pumpMessages();
};

} // namespace ZORUtils
