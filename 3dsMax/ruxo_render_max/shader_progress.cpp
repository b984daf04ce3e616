/*
 * Runs a shader's progress window, which lives in a slot owned by the shader and is reused from
 * one operation to the next. Every function gets the window through getProgressWindow, so a null
 * from there turns the call into a no-op. A run starts with beginProgress, which clears the
 * previous cancellation.
 */
#include "3dsMax/ruxo_render_max/shader_progress.h"

#include "foundation/zorutils/ui/progress_window.h"
#include "foundation/zorutils/ui/ui_threads.h"

#include <algorithm>

using RuxUtils::ProgressCallback;

ProgressCallback* getProgressWindow(ProgressWindowSlot& slot) {
    if (!isUIThread()) return nullptr;
    if (!slot) slot = ZORUtils::createProgressWindow();
    return slot.get();
}

ProgressCallback* beginProgress(ProgressWindowSlot& slot) {
    ProgressCallback* window = getProgressWindow(slot);
    if (!window) return nullptr;
    // The window may be left from an earlier run; without this, updateProgress could report that
    // run's cancellation again.
    window->setAbort(0);
    window->begin();
    return window;
}

void setProgressText(ProgressWindowSlot& slot, const char* text) {
    if (ProgressCallback* window = getProgressWindow(slot)) window->setText(text);
}

bool updateProgress(ProgressWindowSlot& slot, int64_t done, int64_t total) {
    ProgressCallback* window = getProgressWindow(slot);
    if (!window) return false;
    // The window counts in 32 bits.
    const int64_t unit = std::max<int64_t>(total, 0) / (int64_t{INT32_MAX} + 1) + 1;
    // Done and total are divided by the same unit, so their ratio survives. A total below 2^31 has
    // unit 1; 5,000,000,000 has unit 3 and is shown as 1,666,666,666. Negative counts become 0.
    const auto inUnits = [unit](int64_t count) {
        return static_cast<int32_t>(std::clamp<int64_t>(count / unit, 0, INT32_MAX));
    };
    window->setTotal(inUnits(total));
    window->setProgress(inUnits(done));
    window->update();
    return window->getAbort() != 0;
}

void endProgress(ProgressWindowSlot& slot) {
    if (ProgressCallback* window = getProgressWindow(slot)) window->end();
}
