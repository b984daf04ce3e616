#pragma once

#include "foundation/ruxutils/error_record.h"
#include "foundation/ruxutils/string_ref.h"

#include <cstdint>

/// A byte stream, for one thread at a time. Failures come back as errors and are never thrown; what a
/// failed operation had transferred stays transferred.
///
/// A Pascal string is a 16-bit length and its bytes, a char string a 32-bit length and its bytes. Lengths
/// are little-endian, and neither has a terminator. No pointer to a count may be null.
class PStream {
public:
    using Error = RuxUtils::ErrorHandle;

    virtual ~PStream() = default;

    virtual Error Open() = 0;
    virtual Error Close() = 0;
    virtual Error Flush() = 0;

    /// May write fewer bytes without an error.
    virtual Error Write(const void* data, int byteCount, int* written) = 0;
    virtual Error WriteCharString(const char* text) = 0;
    /// Takes `length` as 16 bits. `*count` includes the two bytes of the length.
    virtual Error WritePascalStr(const void* data, int length, int* count);

    /// May read fewer bytes without an error.
    virtual Error Read(void* buffer, int byteCount, int* read) = 0;
    /// As `Read`, but fewer bytes are an error.
    virtual Error ReadBuffer(void* buffer, int byteCount);
    /// Reads a Pascal string, without a terminator, into a buffer that can take any.
    virtual Error ReadPascalStr(void* buffer, uint16_t* length, int* count);
    /// Reads a Pascal string and terminates it. `*length` is the buffer's size going in and the string's
    /// length coming out. An empty string touches neither; one that is too long stays unread.
    virtual Error ReadPascalStr1(char* buffer, uint16_t* length, int* count);

    /// Writes a char string.
    virtual Error WriteStringRef(const RuxoStringRef& string);
    /// Reads a char string into a text of the handle's own. An empty one leaves the handle null.
    virtual Error ReadCharString(RuxoStringRef& string);

    virtual Error Seek(int position) = 0;
    virtual Error Skip(int delta) = 0;
    virtual Error SeekEnd() = 0;
    virtual int GetSize() = 0;
    virtual Error Truncate();
    virtual int GetPosition() = 0;
    virtual bool IsEOF() = 0;
    virtual bool IsOpen() = 0;

    /// As `Write`, but fewer bytes are an error.
    Error WriteBuffer(const void* data, int byteCount);

protected:
    /// The code of every stream error.
    static constexpr int errorCode = -1;

    /// Writes a char string; null counts as empty.
    Error writeWithLength(const char* text);

private:
    Error readPascalLength(const char* where, uint16_t& length, int* count);
};
