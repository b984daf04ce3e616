#pragma once

#include <cstdint>

namespace RuxUtils {

/// A text that is built up in the caller's buffer and moves to the module heap when it outgrows
/// that. An append that cannot get its memory leaves the text as it was.
class CharBuffer {
public:
    /// What becomes of the text in the caller's buffer.
    enum class Start { empty, keepText };

    CharBuffer() = default;
    /// `storage` has `size` bytes, or is null, and must outlive this object.
    CharBuffer(char* storage, int64_t size, Start start = Start::empty);
    CharBuffer(const CharBuffer&) = delete;
    CharBuffer& operator=(const CharBuffer&) = delete;
    ~CharBuffer();

    /// Makes each growth at least `factor` times the old capacity; it has no effect up to 1.
    void setGrowthFactor(float factor) { growthFactor = factor; }

    /// `tail` may be null and is not a piece of this text.
    void appendText(const char* tail);
    void appendInteger(int64_t value, int32_t radix = 10);
    /// Empties the text and keeps the storage.
    void clear();

    /// Never null.
    const char* text() const { return buffer ? buffer : ""; }

private:
    bool grow(int64_t bytes);

    float growthFactor = 0;
    bool ownsBuffer = false;
    int64_t capacity = 0;
    int64_t length = 0;
    char* buffer = nullptr;
};

} // namespace RuxUtils
