#include "foundation/os/debug_output.h"

#include <cstdio>

namespace os {
namespace {

bool isBeingTraced() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return false;
    int tracer = 0;
    char line[128];
    while (std::fgets(line, sizeof line, status) && std::sscanf(line, "TracerPid: %d", &tracer) != 1) {
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

// There is no channel to a debugger here, but it shares the program's terminal.
void writeToDebugger(const char* text) {
    if (isBeingTraced()) std::fputs(text, stderr);
}

} // namespace os
