// The renderer's memory API over the C runtime's heap. Blocks carry no header, so `free` accepts them too.
#include "standin/renderer/memory.h"

#include "foundation/ruxutils/memory_api.h"
#include "standin/renderer/block_size.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// Relaxed, so that the books never order two threads and hide a race from the thread sanitizer.
constexpr auto relaxed = std::memory_order_relaxed;

std::atomic<int64_t> blocks, bytes, peak, requestCount, refusalCount;
std::atomic<int64_t> firstRefused, refusedCount, largestFailure;
std::atomic<size_t> sizeLimit = SIZE_MAX;

/// Beyond any machine's memory; the sanitizers' allocators would stop the program instead of refusing.
constexpr size_t impossibleSize = size_t{1} << 39;

/// Notes the size of a request that was not met, and gives its null.
void* fail(size_t size) {
    const auto asked = static_cast<int64_t>(std::min<size_t>(size, INT64_MAX));
    int64_t largest = largestFailure.load(relaxed);
    while (asked > largest && !largestFailure.compare_exchange_weak(largest, asked, relaxed)) {
    }
    return nullptr;
}

bool grant(size_t size) {
    const int64_t pastFirst = requestCount.fetch_add(1, relaxed) - firstRefused.load(relaxed);
    const bool refusing = pastFirst >= 0 && pastFirst < refusedCount.load(relaxed);
    if (!refusing && size <= sizeLimit.load(relaxed) && size < impossibleSize) return true;
    refusalCount.fetch_add(1, relaxed);
    errno = ENOMEM;
    return false;
}

void* enter(void* block) {
    if (!block) return nullptr;
    const int64_t size = standin::blockSize(block);
    const int64_t now = bytes.fetch_add(size, relaxed) + size;
    blocks.fetch_add(1, relaxed);
    int64_t highest = peak.load(relaxed);
    while (now > highest && !peak.compare_exchange_weak(highest, now, relaxed)) {
    }
    return block;
}

void strikeOff(void* block) {
    if (!block) return;
    bytes.fetch_sub(standin::blockSize(block), relaxed);
    blocks.fetch_sub(1, relaxed);
}

} // namespace

void* ruxmalloc(size_t size) {
    void* block = grant(size) ? enter(std::malloc(std::max<size_t>(size, 1))) : nullptr;
    return block ? block : fail(size);
}

void* ruxcalloc(size_t count, size_t size) {
    const size_t total = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    void* block = grant(total) ? enter(std::calloc(std::max<size_t>(total, 1), 1)) : nullptr;
    return block ? block : fail(total);
}

void* ruxrealloc(void* block, size_t size) {
    if (!grant(size)) return fail(size);
    strikeOff(block);
    if (void* moved = std::realloc(block, std::max<size_t>(size, 1))) return enter(moved);
    enter(block);
    return fail(size);
}

void ruxfree(void* block) {
    strikeOff(block);
    std::free(block);
}

namespace standin::memory {

int64_t liveBlocks() {
    return blocks;
}

int64_t liveBytes() {
    return bytes;
}

int64_t peakBytes() {
    return peak;
}

void resetPeak() {
    peak = liveBytes();
}

int64_t requests() {
    return requestCount;
}

int64_t refusals() {
    return refusalCount;
}

int64_t largestFailedRequest() {
    return largestFailure;
}

void forgetFailedRequests() {
    largestFailure = 0;
}

void refuseAfter(int64_t granted, int64_t refused) {
    firstRefused = requestCount + granted;
    refusedCount = refused;
}

void stopRefusing() {
    refusedCount = 0;
}

void limitBlockSize(size_t limit) {
    sizeLimit = limit;
}

} // namespace standin::memory
