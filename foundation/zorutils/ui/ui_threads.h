#pragma once

#include <cstddef>
#include <cstdint>

/// The threads that may show windows. The main plug-in owns and writes the record.
struct UIThreadRecord {
    static constexpr int32_t maxThreads = 11;

    uint32_t firstThreadId = 0;
    uint32_t threadIds[maxThreads] = {};
    /// Despite its name, the index of the last entry of `threadIds` that counts.
    int32_t count = 0;
};

static_assert(sizeof(UIThreadRecord) == 52 && offsetof(UIThreadRecord, count) == 48);

/// Hands in the main plug-in's record, which is never copied or freed. Null withdraws it.
void setUIThreadRecord(const UIThreadRecord* record);

/// The record handed in, or else one that names no thread.
const UIThreadRecord* getUIThreadRecord();

/// Whether the calling thread may show windows.
bool isUIThread();
