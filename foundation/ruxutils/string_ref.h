#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

/// The renderer's reference-counted text. Copies share one record, which carries the routines of the heap
/// that it came from and so may cross a library boundary. The count is not atomic: share a record between
/// threads only under its owner's lock. When memory runs out the text is null.
class RuxoStringRef {
public:
    struct Record {
        void* (*reallocate)(void* block, size_t bytes);
        void (*free)(void* block);
        char* text;
        int32_t references;
    };

    RuxoStringRef() = default;
    /// A copy of `text`, which may be null.
    explicit RuxoStringRef(const char* text);
    RuxoStringRef(const RuxoStringRef& other) : record(other.record) {
        if (record) ++record->references;
    }
    RuxoStringRef(RuxoStringRef&& other) noexcept : record(std::exchange(other.record, nullptr)) {}
    RuxoStringRef& operator=(RuxoStringRef other) noexcept {
        std::swap(record, other.record);
        return *this;
    }
    ~RuxoStringRef() { release(); }

    /// The text, or null. Call `resize` before writing to it.
    char* text() { return record ? record->text : nullptr; }
    const char* text() const { return record ? record->text : nullptr; }
    bool empty() const { return !text() || *text() == '\0'; }
    /// How many handles share the record; 0 without one.
    int32_t referenceCount() const { return record ? record->references : 0; }

    /// Gives this handle a text of its own with room for `length` characters and a terminator. An unshared
    /// text is always kept as far as it fits, a shared one only with `keepText`.
    void resize(int32_t length, bool keepText);
    /// Drops this handle's reference; the last one frees the record.
    void release();

    /// Sets up an unshared record whose text is an empty string in a block of `size` bytes.
    static void initRecord(Record& record, int32_t size);
    /// Resizes the record's block and answers it. A size below 1, like a failure, frees it.
    static char* reallocText(Record& record, int32_t size);

private:
    static Record* newRecord(int32_t size);

    Record* record = nullptr;
};
static_assert(sizeof(RuxoStringRef) == sizeof(void*));
