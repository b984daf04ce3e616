#pragma once

#include "foundation/ruxutils/progress_callback.h"

#include <memory>

namespace ZORUtils {

/// A hidden `ZorvaneProgressWnd` over the host's main window: `begin` shows it and disables the host,
/// `end` undoes that, and "Cancel" raises its abort flag. It is driven from the calling thread.
/// Null off the user-interface threads, under a quiet host and when memory runs out.
std::unique_ptr<RuxUtils::ProgressCallback> createProgressWindow();

} // namespace ZORUtils
