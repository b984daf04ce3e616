#include "foundation/ruxutils/char_buffer.h"

#include "foundation/ruxutils/alloc_buffer.h"
#include "foundation/ruxutils/text.h"

#include <algorithm>
#include <cstring>

namespace RuxUtils {
namespace {

constexpr int64_t growthStep = 1024;
constexpr int32_t integerTextSize = 34;

} // namespace

CharBuffer::CharBuffer(char* storage, int64_t size, Start start) {
    if (!storage || size <= 0) return;
    buffer = storage;
    capacity = size;
    if (start == Start::keepText)
        length = int64_t(std::strlen(buffer));
    else
        clear();
}

CharBuffer::~CharBuffer() {
    if (ownsBuffer) heapFree(buffer);
}

void CharBuffer::appendText(const char* tail) {
    if (!tail || !*tail) return;
    const auto added = int64_t(std::strlen(tail));
    if (length + added >= capacity && !grow(length + added + 1)) return;
    std::memcpy(buffer + length, tail, size_t(added) + 1);
    length += added;
}

void CharBuffer::appendInteger(int64_t value, int32_t radix) {
    char digits[integerTextSize];
    appendText(intToText(value, digits, radix, integerTextSize));
}

void CharBuffer::clear() {
    length = 0;
    if (buffer) buffer[0] = 0;
}

bool CharBuffer::grow(int64_t bytes) {
    if (growthFactor > 1) bytes = std::max(bytes, int64_t(float(capacity) * growthFactor));
    const int64_t newCapacity = (bytes + growthStep - 1) / growthStep * growthStep;
    char* block = allocBuffer<char>(size_t(newCapacity));
    if (!block) return false;
    std::memcpy(block, text(), size_t(length) + 1);
    if (ownsBuffer) heapFree(buffer);
    buffer = block;
    capacity = newCapacity;
    ownsBuffer = true;
    return true;
}

} // namespace RuxUtils
