#include "foundation/ruxutils/error_record.h"

#include "foundation/ruxutils/text.h"

#include <cstdlib>

namespace RuxUtils {
namespace {

constexpr int32_t textLimit = sizeof(ErrorRecord::text) - 1;

constexpr int32_t outOfMemoryCode = -1;
constinit ErrorRecord outOfMemoryRecord = {nullptr, "Out of memory", outOfMemoryCode, nullptr, nullptr, 1};

bool isCounted(const ErrorRecord* record) {
    return record && record->release;
}

} // namespace

ErrorHandle ErrorRecord::create(const char* where, int code, const char* format, ...) {
    ErrorHandle chain;
    va_list arguments;
    va_start(arguments, format);
    chain.pushRecord(where, code, format, arguments);
    va_end(arguments);
    return chain;
}

void ErrorRecord::push(ErrorHandle& chain, const char* where, int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    chain.pushRecord(where, code, format, arguments);
    va_end(arguments);
}

ErrorHandle ErrorRecord::outOfMemory() {
    ErrorHandle chain;
    chain.record = &outOfMemoryRecord;
    return chain;
}

ErrorHandle::ErrorHandle(const ErrorHandle& other) : record(other.record) {
    if (isCounted(record)) ++record->references;
}

void ErrorHandle::release() {
    ErrorRecord* newest = std::exchange(record, nullptr);
    while (isCounted(newest) && --newest->references == 0) {
        ErrorRecord* older = newest->next;
        newest->release(newest);
        newest = older;
    }
}

void ErrorHandle::pushRecord(const char* where, int code, const char* format, va_list arguments) {
    auto* added = static_cast<ErrorRecord*>(std::malloc(sizeof(ErrorRecord)));
    if (!added) {
        if (!record) record = &outOfMemoryRecord;
        return;
    }
    *added = {where, "", code, record, std::free, 1};
    if (format) safeVsnprintf(added->text, textLimit, format, arguments);
    record = added;
}

} // namespace RuxUtils
