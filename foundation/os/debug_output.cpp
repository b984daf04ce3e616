/*
 * Passes text to one replaceable sink, held in an atomic so that threads may write while another
 * swaps it.
 */
#include "foundation/os/debug_output.h"

#include <atomic>

namespace os {
namespace {

std::atomic<DebugSink> currentSink = writeToDebugger;

} // namespace

void debugOutput(const char* text) {
    currentSink.load()(text);
}

DebugSink setDebugSink(DebugSink sink) {
    return currentSink.exchange(sink);
}

} // namespace os
