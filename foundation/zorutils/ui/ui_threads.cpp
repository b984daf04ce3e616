#include "foundation/zorutils/ui/ui_threads.h"

#include "foundation/os/thread.h"

#include <algorithm>
#include <atomic>

namespace {

// No thread has the id 0.
constexpr UIThreadRecord noThreads;
std::atomic<const UIThreadRecord*> currentRecord = &noThreads;

} // namespace

void setUIThreadRecord(const UIThreadRecord* record) {
    currentRecord = record ? record : &noThreads;
}

const UIThreadRecord* getUIThreadRecord() {
    return currentRecord;
}

bool isUIThread() {
    const UIThreadRecord& record = *getUIThreadRecord();
    const uint32_t caller = os::currentThreadId();
    const int listed = std::clamp(record.count, -1, UIThreadRecord::maxThreads - 1) + 1;
    return caller == record.firstThreadId ||
           std::count(record.threadIds, record.threadIds + listed, caller) > 0;
}
