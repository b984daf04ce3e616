#include "foundation/ruxutils/string_ref.h"

#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/text.h"

#include <cstring>

namespace {

/// The bytes for `length` characters and their terminator; 0 when that cannot be counted.
int32_t blockSizeFor(int64_t length) {
    return length >= 0 && length < INT32_MAX ? static_cast<int32_t>(length + 1) : 0;
}

} // namespace

RuxoStringRef::RuxoStringRef(const char* source) {
    if (!source) return;
    const int32_t size = blockSizeFor(static_cast<int64_t>(std::strlen(source)));
    record = newRecord(size);
    if (text()) copyStringN(text(), source, size);
}

void RuxoStringRef::resize(int32_t length, bool keepText) {
    const int32_t size = blockSizeFor(length);
    if (referenceCount() == 1) {
        if (char* resized = reallocText(*record, size)) resized[length] = '\0';
        return;
    }
    const RuxoStringRef shared = std::move(*this);
    record = newRecord(size);
    if (keepText && text() && shared.text()) copyStringN(text(), shared.text(), size);
}

void RuxoStringRef::release() {
    Record* dropped = std::exchange(record, nullptr);
    if (!dropped || --dropped->references > 0) return;
    dropped->free(dropped->text);
    dropped->free(dropped);
}

void RuxoStringRef::initRecord(Record& record, int32_t size) {
    record = {RuxUtils::heapRealloc, RuxUtils::heapFree, nullptr, 1};
    reallocText(record, size);
}

char* RuxoStringRef::reallocText(Record& record, int32_t size) {
    void* block = size > 0 ? record.reallocate(record.text, static_cast<size_t>(size)) : nullptr;
    if (!block)
        record.free(record.text);
    else if (!record.text)
        *static_cast<char*>(block) = '\0';
    return record.text = static_cast<char*>(block);
}

RuxoStringRef::Record* RuxoStringRef::newRecord(int32_t size) {
    auto* made = static_cast<Record*>(RuxUtils::heapAlloc(sizeof(Record)));
    if (made) initRecord(*made, size);
    return made;
}
