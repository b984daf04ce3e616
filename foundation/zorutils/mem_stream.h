#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/stream.h"

#include <cstddef>
#include <memory>
#include <span>

namespace ZORUtils {

/// A stream in memory, which grows by chunks and so never moves what was written. It starts closed, and
/// closing it discards its bytes.
class ZorMemStream : public PStream {
public:
    Error Open() override;
    Error Close() override;
    Error Flush() override { return {}; }

    /// When memory runs out, the bytes written so far stay and the error is `ErrorRecord::outOfMemory`.
    Error Write(const void* data, int byteCount, int* written) override;
    Error WriteCharString(const char* text) override { return writeWithLength(text); }
    Error Read(void* buffer, int byteCount, int* read) override;

    // This stream holds no Pascal strings: these succeed and touch nothing.
    Error WritePascalStr(const void*, int, int*) override { return {}; }
    Error ReadPascalStr(void*, uint16_t*, int*) override { return {}; }
    Error ReadPascalStr1(char*, uint16_t*, int*) override { return {}; }

    /// Goes anywhere from 0 to the size. Seeking to 0 opens a closed stream.
    Error Seek(int target) override;
    Error Skip(int delta) override;
    Error SeekEnd() override { return Seek(size); }
    int GetSize() override { return size; }
    int GetPosition() override { return position; }
    bool IsEOF() override { return position == size; }
    bool IsOpen() override { return position != closed; }

    /// Leaves the stream open and empty, whatever it was.
    virtual Error Reopen();

private:
    static constexpr int32_t closed = -1;
    static constexpr int32_t chunkSize = 65536;

    struct Chunk : RuxUtils::HeapObject {
        std::byte data[chunkSize];
    };

    static Error notOpened(const char* where);
    bool addChunk();
    std::span<std::byte> advance(int mostBytes);

    int32_t size = 0;
    int32_t position = closed;
    ZorArray<std::unique_ptr<Chunk>> chunks;
};

} // namespace ZORUtils
