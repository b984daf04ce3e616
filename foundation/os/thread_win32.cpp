#include "foundation/os/thread.h"

#include "foundation/os/module.h"
#include "foundation/os/wide_text_win32.h"

#include <process.h>
#include <windows.h>

namespace os {

bool Thread::start(Body threadBody, void* threadArgument, size_t stackBytes) {
    body = threadBody;
    argument = threadArgument;
    const auto entry = [](void* self) -> unsigned {
        const Thread& thread = *static_cast<Thread*>(self);
        thread.body(thread.argument);
        return 0;
    };
    if (stackBytes > UINT32_MAX) return false;
    handle = _beginthreadex(nullptr, unsigned(stackBytes), entry, this, 0, nullptr);
    return handle != 0;
}

void Thread::join() {
    if (!handle) return;
    WaitForSingleObject(HANDLE(handle), INFINITE);
    CloseHandle(HANDLE(handle));
    handle = 0;
}

bool Thread::kill() {
    constexpr auto killedExitCode = DWORD(-1);
    if (handle && !TerminateThread(HANDLE(handle), killedExitCode)) return false;
    join();
    return true;
}

void Thread::setPriority(ThreadPriority priority) {
    constexpr int levels[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_IDLE};
    SetThreadPriority(HANDLE(handle), levels[int(priority)]);
    SetThreadPriorityBoost(HANDLE(handle), priority == ThreadPriority::idle);
}

uint32_t currentThreadId() {
    return GetCurrentThreadId();
}

void setThreadName(const char* name) {
    // Early releases of Windows 10, and everything before, lack the call.
    static auto* const describe =
        findFunction<HRESULT(HANDLE, PCWSTR)>(findLoadedModule("kernel32.dll"), "SetThreadDescription");
    if (describe) describe(GetCurrentThread(), WideText(name));
}

} // namespace os
