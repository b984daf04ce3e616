/*
 * Walks a snapshot of the whole system's threads and counts those that this process owns.
 */
#include "tests/support/thread_count.h"

#include <windows.h>

#include <tlhelp32.h>

int test::threadCount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 thread{};
    // Thread32First fails unless the size is set.
    thread.dwSize = sizeof thread;
    int count = 0;
    for (BOOL found = Thread32First(snapshot, &thread); found; found = Thread32Next(snapshot, &thread))
        count += thread.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}
