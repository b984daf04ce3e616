#include "foundation/zorutils/stream.h"

#include <bit>
#include <cstring>

using RuxUtils::ErrorRecord;

namespace {

static_assert(std::endian::native == std::endian::little, "Lengths are stored as they lie in memory.");

constexpr int pascalLengthSize = sizeof(uint16_t);
constexpr char shortWriteText[] = "%i of %i bytes written";
constexpr char shortReadText[] = "expected %i bytes, got %i";

} // namespace

PStream::Error PStream::WriteBuffer(const void* data, int byteCount) {
    int written = 0;
    if (Error error = Write(data, byteCount, &written)) return error;
    if (written >= byteCount) return {};
    return ErrorRecord::create("PStream::WriteBuffer", errorCode, shortWriteText, written, byteCount);
}

PStream::Error PStream::ReadBuffer(void* buffer, int byteCount) {
    int read = 0;
    if (Error error = Read(buffer, byteCount, &read)) return error;
    if (read >= byteCount) return {};
    return ErrorRecord::create("PStream::ReadBuffer", errorCode, "Expected %i bytes, got %i", byteCount,
                               read);
}

PStream::Error PStream::WritePascalStr(const void* data, int length, int* count) {
    const auto stored = uint16_t(length);
    const auto shortOf = [count](int wanted) {
        if (*count >= wanted) return Error();
        return ErrorRecord::create("PStream::WritePascalStr", errorCode, shortWriteText, *count, wanted);
    };
    *count = 0;
    if (Error error = Write(&stored, pascalLengthSize, count)) return error;
    if (*count < pascalLengthSize || stored == 0) return shortOf(pascalLengthSize);
    int written = 0;
    const Error error = Write(data, stored, &written);
    *count += written;
    return error ? error : shortOf(pascalLengthSize + stored);
}

PStream::Error PStream::ReadPascalStr(void* buffer, uint16_t* length, int* count) {
    *length = 0;
    uint16_t stored = 0;
    if (Error error = readPascalLength("PStream::ReadPascalStr", stored, count); error || stored == 0)
        return error;
    *count += stored;
    *length = stored;
    return ReadBuffer(buffer, stored);
}

PStream::Error PStream::ReadPascalStr1(char* buffer, uint16_t* length, int* count) {
    constexpr const char* where = "PStream::ReadPascalStr1";
    uint16_t stored = 0;
    if (Error error = readPascalLength(where, stored, count); error || stored == 0) return error;
    if (*length <= stored)
        return ErrorRecord::create(where, errorCode, "Buffer length = %i too short for %i characters",
                                   *length, stored);
    *count += stored;
    *length = stored;
    buffer[stored] = 0;
    return ReadBuffer(buffer, stored);
}

PStream::Error PStream::WriteStringRef(const RuxoStringRef& string) {
    return writeWithLength(string.text());
}

PStream::Error PStream::ReadCharString(RuxoStringRef& string) {
    int32_t length = 0;
    if (Error error = ReadBuffer(&length, sizeof length)) return error;
    if (length <= 0) {
        string.release();
        return {};
    }
    string.resize(length, true);
    char* text = string.text();
    if (!text) return ErrorRecord::outOfMemory();
    // What a short read does not reach shows the old text, filled up with spaces.
    text[length] = 0;
    const size_t kept = std::strlen(text);
    std::memset(text + kept, ' ', size_t(length) - kept);

    int read = 0;
    if (Error error = Read(text, length, &read)) return error;
    if (read >= length) return {};
    return ErrorRecord::create("PStream::ReadCharString", errorCode, shortReadText, length, read);
}

PStream::Error PStream::Truncate() {
    return ErrorRecord::create("PStream::Truncate", errorCode, "Not implemented");
}

PStream::Error PStream::writeWithLength(const char* text) {
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    if (Error error = WriteBuffer(&length, sizeof length)) return error;
    return WriteBuffer(text, length);
}

PStream::Error PStream::readPascalLength(const char* where, uint16_t& length, int* count) {
    *count = 0;
    if (Error error = Read(&length, pascalLengthSize, count)) return error;
    if (*count == pascalLengthSize) return {};
    return ErrorRecord::create(where, errorCode, shortReadText, pascalLengthSize, *count);
}
