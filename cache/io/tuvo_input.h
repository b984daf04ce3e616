#pragma once

#include "foundation/zorutils/string.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <type_traits>

/// Thrown for a broken file. It never leaves `ImportTuv`.
struct IOErrException {};

/// Logs `text`, unless it is null, and throws `IOErrException`.
[[noreturn]] void throwBrokenFile(const char* text = nullptr);

/// Throws `std::bad_alloc` unless an allocation has `succeeded`.
inline void requireMemory(bool succeeded) {
    if (!succeeded) throw std::bad_alloc();
}

/// An open cache file, none of whose numbers is trusted. Whatever fails ends in `throwBrokenFile` with the
/// `failure` text that the caller gave.
class TuvoInput {
public:
    /// Measures the file, which the caller keeps open.
    explicit TuvoInput(std::FILE* openFile);

    int64_t length() const { return fileLength; }

    void readOrThrow(void* buffer, int64_t bytes, const char* failure = nullptr);
    void seekOrThrow(int64_t offset, int origin, const char* failure = nullptr);
    void skip(int64_t bytes, const char* failure = nullptr);

    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void readInto(T& value, const char* failure = nullptr) { readOrThrow(&value, sizeof value, failure); }

    template <typename T>
    T read(const char* failure = nullptr) {
        T value;
        readInto(value, failure);
        return value;
    }

    /// A 32-bit number that must not be negative.
    int32_t readCount(const char* failure = nullptr);
    void readText(ZORUtils::ZorString& text, const char* failure = nullptr);

    /// Fails unless `count` items of at least `bytesEach` can still follow. This comes before allocating
    /// for them.
    void requireRoomFor(int64_t count, int64_t bytesEach, const char* failure = nullptr);

    /// Reads `count` elements into a `ZorArray`.
    template <typename Array>
    void readArray(Array& array, int32_t count, const char* failure = nullptr) {
        constexpr int64_t elementBytes = sizeof(typename Array::value_type);
        requireRoomFor(count, elementBytes, failure);
        requireMemory(array.setExactSize(count));
        readOrThrow(array.data(), count * elementBytes, failure);
    }

private:
    std::FILE* file;
    int64_t fileLength = 0;
};
