#pragma once

namespace os {

/// Takes a UTF-8 text, on whichever thread wrote it.
using DebugSink = void (*)(const char* text);

/// Hands a UTF-8 text to the debug sink, which is `writeToDebugger` unless it was replaced.
void debugOutput(const char* text);

/// Redirects this module's debug output. Returns the sink that had it before.
DebugSink setDebugSink(DebugSink sink);

/// Shows a UTF-8 text in the debugger, if one is attached.
void writeToDebugger(const char* text);

} // namespace os
