#pragma once

#include "foundation/ruxutils/progress_callback.h"

#include <memory>

// A shader's progress operations. Off the user-interface threads and under a quiet host there is no
// window, and they do nothing.

/// Where a shader keeps its progress window.
using ProgressWindowSlot = std::unique_ptr<RuxUtils::ProgressCallback>;

/// The slot's window, made on first use, or null.
RuxUtils::ProgressCallback* getProgressWindow(ProgressWindowSlot& slot);

/// Shows the window, not yet cancelled, and returns it.
RuxUtils::ProgressCallback* beginProgress(ProgressWindowSlot& slot);
void setProgressText(ProgressWindowSlot& slot, const char* text);
/// True when the user has cancelled.
bool updateProgress(ProgressWindowSlot& slot, int64_t done, int64_t total);
void endProgress(ProgressWindowSlot& slot);
