#include "cache/codec/inflate_zip.h"

#include "foundation/zorutils/log.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

namespace {

/// zlib counts in 32 bits, so it is given its buffers in pieces.
constexpr int64_t largestPiece = int64_t{1} << 30;

/// Hands zlib the next piece when it has used up the last. False when it gets nothing new.
bool topUp(uInt& available, int64_t& bytesLeft) {
    if (available > 0 || bytesLeft <= 0) return false;
    available = static_cast<uInt>(std::min(bytesLeft, largestPiece));
    bytesLeft -= available;
    return true;
}

int inflateInPieces(z_stream& stream, int64_t inputLeft, int64_t outputLeft) {
    int code = Z_OK;
    while (code == Z_OK) {
        const bool hasNewInput = topUp(stream.avail_in, inputLeft);
        const bool hasNewOutput = topUp(stream.avail_out, outputLeft);
        if (!hasNewInput && !hasNewOutput) break;
        code = inflate(&stream, Z_SYNC_FLUSH);
    }
    return code;
}

} // namespace

bool inflateZip(const void* src, int64_t srcBytes, void* dst, int64_t dstBytes) {
    // zlib refuses a null target even when there is nothing to write.
    Bytef noTarget = 0;
    z_stream stream{};
    stream.next_in = static_cast<const Bytef*>(src);
    stream.next_out = dstBytes > 0 ? static_cast<Bytef*>(dst) : &noTarget;

    int code = inflateInit(&stream);
    if (code == Z_OK) {
        code = inflateInPieces(stream, srcBytes, dstBytes);
        inflateEnd(&stream);
    }
    if (code != Z_STREAM_END) logMessage("[ERROR] Decompressing Zip (%d)\n", code);
    return code == Z_STREAM_END;
}
