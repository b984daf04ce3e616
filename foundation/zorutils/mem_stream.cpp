/*
 * Maps a byte position to a chunk index and an offset, so that reads and writes can run across
 * fixed-size chunks. The position doubles as the open flag, with -1 for closed. Write adds a
 * missing chunk before it calls advance, and Read stops at size, so advance finds its chunk in
 * place.
 */
#include "foundation/zorutils/mem_stream.h"

#include <algorithm>
#include <cstring>

using RuxUtils::ErrorRecord;

namespace ZORUtils {

PStream::Error ZorMemStream::Open() {
    if (IsOpen())
        return ErrorRecord::create("ZORUtils::ZorMemStream::Open", errorCode, "Stream already opened");
    return Reopen();
}

PStream::Error ZorMemStream::Reopen() {
    // Close drops the chunks and the size, so the position of 0 below starts an empty stream.
    if (IsOpen()) (void)Close();
    position = 0;
    return {};
}

PStream::Error ZorMemStream::Close() {
    if (!IsOpen()) return notOpened("ZORUtils::ZorMemStream::Close");
    chunks.clear();
    position = closed;
    size = 0;
    return {};
}

PStream::Error ZorMemStream::Write(const void* data, int byteCount, int* written) {
    if (!IsOpen()) return notOpened("ZORUtils::ZorMemStream::Write");
    // The caller's counter is the loop variable, so after a failure it tells how many bytes were
    // stored.
    for (*written = 0; *written < byteCount;) {
        // True when the position stands just behind the last chunk: at 65536 with one chunk, 65536
        // / 65536 = 1 equals the count.
        if (position / chunkSize == chunks.count() && !addChunk()) return ErrorRecord::outOfMemory();
        const std::span<std::byte> piece = advance(byteCount - *written);
        std::memcpy(piece.data(), static_cast<const std::byte*>(data) + *written, piece.size());
        *written += int(piece.size());
        // Overwriting earlier bytes leaves the size as it is; only writing past the end raises it.
        size = std::max(size, position);
    }
    return {};
}

PStream::Error ZorMemStream::Read(void* buffer, int byteCount, int* read) {
    if (!IsOpen()) return notOpened("ZORUtils::ZorMemStream::Read");
    // Reading past the end is no error: the caller gets fewer bytes and learns the number from
    // *read.
    const int available = std::min(byteCount, size - position);
    for (*read = 0; *read < available;) {
        const std::span<std::byte> piece = advance(available - *read);
        std::memcpy(static_cast<std::byte*>(buffer) + *read, piece.data(), piece.size());
        *read += int(piece.size());
    }
    return {};
}

PStream::Error ZorMemStream::Seek(int target) {
    if (target < 0 || target > size)
        return ErrorRecord::create("ZORUtils::ZorMemStream::Seek", errorCode,
                                   "Seek error: position=%i, size=%i", target, size);
    position = target;
    return {};
}

PStream::Error ZorMemStream::Skip(int delta) {
    // Summed in 64 bits and clamped, so an overflowing skip becomes a target that Seek refuses
    // rather than one that wraps around.
    return Seek(int(std::clamp<int64_t>(int64_t(position) + delta, INT32_MIN, INT32_MAX)));
}

PStream::Error ZorMemStream::notOpened(const char* where) {
    return ErrorRecord::create(where, errorCode, "Stream not opened");
}

bool ZorMemStream::addChunk() {
    // Stops at 32767 chunks, which keeps every position within an int32_t.
    if (chunks.count() == INT32_MAX / chunkSize) return false;
    std::unique_ptr<Chunk> chunk(new Chunk);
    return chunk && chunks.appendOrKeep(std::move(chunk));
}

/// Moves the position on, at most to the end of its chunk, and returns the bytes that it passed.
std::span<std::byte> ZorMemStream::advance(int mostBytes) {
    // For position 65530 and mostBytes 100, the offset is 65530 and the length 6; the caller's
    // next turn takes the other 94 from the following chunk.
    const int offset = position % chunkSize;
    const int length = std::min(mostBytes, chunkSize - offset);
    std::byte* first = chunks[position / chunkSize]->data + offset;
    position += length;
    return {first, size_t(length)};
}

} // namespace ZORUtils
