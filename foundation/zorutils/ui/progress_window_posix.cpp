#include "foundation/zorutils/ui/progress_window.h"

namespace ZORUtils {

// A system without windows behaves like a quiet host.
std::unique_ptr<RuxUtils::ProgressCallback> createProgressWindow() {
    return nullptr;
}

} // namespace ZORUtils
