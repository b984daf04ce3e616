#pragma once

#include "foundation/ruxutils/printf_format.h"

#include <cstdarg>
#include <cstdint>
#include <utility>

namespace RuxUtils {

class ErrorHandle;

/// One error of a chain that lists the newest first. Its count is plain: one thread at a time.
struct ErrorRecord {
    /// Makes a chain of one error. When memory runs out, the result is `outOfMemory()`.
    /// `where` is a static text; `format` may be null.
    PRINTF_FORMAT(3, 4) static ErrorHandle create(const char* where, int code, const char* format, ...);
    /// Puts a new error in front of `chain`. When memory runs out, a chain that holds an error
    /// stays as it is and an empty one becomes `outOfMemory()`.
    PRINTF_FORMAT(4, 5)
    static void push(ErrorHandle& chain, const char* where, int code, const char* format, ...);
    /// An error that needs no memory: a static record, which any thread may hold.
    static ErrorHandle outOfMemory();

    const char* where; ///< The operation that failed, or null.
    char text[512];
    int32_t code;
    ErrorRecord* next;            ///< The older error, of which this record holds one reference.
    void (*release)(void* block); ///< Frees the record; null for a static one, which is not counted.
    int32_t references;
};

/// One reference to a chain of errors. An empty handle means success.
class [[nodiscard]] ErrorHandle {
public:
    ErrorHandle() = default;
    ErrorHandle(const ErrorHandle& other);
    ErrorHandle(ErrorHandle&& other) noexcept : record(std::exchange(other.record, nullptr)) {}
    ErrorHandle& operator=(ErrorHandle other) noexcept {
        std::swap(record, other.record);
        return *this;
    }
    ~ErrorHandle() { release(); }

    /// True when there is an error.
    explicit operator bool() const { return record != nullptr; }
    const ErrorRecord* get() const { return record; }
    const ErrorRecord* operator->() const { return record; }

    /// Drops the reference and leaves the handle empty.
    void release();

private:
    friend struct ErrorRecord;
    void pushRecord(const char* where, int code, const char* format, va_list arguments);

    ErrorRecord* record = nullptr;
};

} // namespace RuxUtils
