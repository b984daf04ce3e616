/*
 * Keeps one process-wide pointer to the host and hands it out only while that host is not quiet.
 */
#include "foundation/zorutils/ui/host_ui.h"

#include <atomic>

namespace ZORUtils {
namespace {

std::atomic<const HostUI*> currentHost = nullptr;

} // namespace

void setHostUI(const HostUI* host) {
    currentHost = host;
}

const HostUI* interactiveHost() {
    // Loaded once, so the null test and the call see the same host.
    const HostUI* host = currentHost;
    return host && !host->isQuiet() ? host : nullptr;
}

} // namespace ZORUtils
