/*
 * Decodes a compressed channel, given in memory or as a file path, into the caller's floats. A
 * 16-bit marker at the head picks the route: one block is decoded on the calling thread, while a
 * zoned stream is first cut up by its table of offsets and then shared among parallel jobs. All
 * zones are checked before a job starts, so the jobs touch only stretches that lie within the
 * buffers. Jobs report through the shared atomic `result`, and `decompress` drops jobs, work
 * buffers and zones whether decoding succeeded or not.
 */
#include "cache/codec/sg_compressor.h"

#include "foundation/ruxutils/files.h"
#include "foundation/zorutils/log.h"

#include <algorithm>

namespace ZORUtils {
namespace {

// The two zoned markers are handled alike, and each zone starts with a `singleZone` marker of its
// own.
enum class Marker : uint16_t { singleZone = 0xFC01, zoned = 0xFC02, zonedRevised = 0xFC03 };

// Counts 32-bit words, not bytes.
constexpr size_t workBufferSize = 100'000;

CodecResult readStreamFromFile(const char* path, int64_t bytes, LargeArray<std::byte>& stream) {
    const RuxUtils::FileHandle file(RuxUtils::fopenUtf8(path, "rb"));
    // The size is compared with the file before memory is taken, so a wrong count cannot cause a
    // huge allocation.
    if (!file || bytes > os::fileSize(file.get())) return CodecResult::invalidData;
    if (!stream.setExactSize(bytes)) return CodecResult::outOfMemory;
    // `fread` returns 0 for an item of no bytes, so an empty stream has to count as complete
    // without a read.
    const bool complete =
        stream.empty() || std::fread(stream.data(), stream.span().size(), 1, file.get()) == 1;
    return complete ? CodecResult::ok : CodecResult::invalidData;
}

/// Takes the next offset from `offsets` and gives the stretch of `whole` from there to the offset after
/// it, or to the end for the last one. False when the stretch starts outside `whole` or runs backwards.
template <typename T>
bool cutNextStretch(ByteReader& offsets, std::span<T> whole, std::span<T>& stretch) {
    int32_t start = 0;
    if (!offsets.read(start)) return false;
    const int64_t limit = std::ssize(whole);
    int32_t nextStart = 0;
    // Reading through a copy leaves the following offset in `offsets`, where the next call takes
    // it as its start. With offsets 0 and 100 and 250 elements, the stretches are 0 to 100 and 100
    // to 250.
    const int64_t end = ByteReader(offsets).read(nextStart) ? nextStart : limit;
    // As each stretch ends where the next one starts and none runs backwards, the stretches cannot
    // overlap. That is what lets the jobs write their zones without a lock.
    if (start < 0 || start >= limit || end < start || end > limit) return false;
    stretch = whole.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
    return true;
}

CodecResult reportBadZoneTable() {
    logMessage("[ERROR] Decompression aborted, because not all compression offsets are within the limits of "
               "input/output buffers! \n");
    return CodecResult::invalidData;
}

} // namespace

template <int dimensions>
CodecResult SGCompressor<dimensions>::decompress(const void* source, int64_t inputBytes, float* out,
                                                 int64_t outputCount, bool sourceIsPath) {
    // A negative count would turn into an enormous size in the casts to `size_t` below.
    if (inputBytes < 0 || outputCount < 0) return CodecResult::invalidData;
    LargeArray<std::byte> fileBytes;
    if (sourceIsPath) {
        const CodecResult loaded =
            readStreamFromFile(static_cast<const char*>(source), inputBytes, fileBytes);
        if (loaded != CodecResult::ok) return loaded;
        // `fileBytes` lives until this function returns, so the views that the zones keep of it
        // stay valid for the whole decoding.
        source = fileBytes.data();
    }
    const ByteSpan stream(static_cast<const std::byte*>(source), static_cast<size_t>(inputBytes));
    const CodecResult outcome = decodeStream(ByteReader(stream), {out, static_cast<size_t>(outputCount)});

    // A frame keeps two codecs and each particle system up to 18, so an idle one must cost nothing.
    deleteJobs();
    workBuffers.clear();
    zones.clear();
    return outcome;
}

template <int dimensions>
CodecResult SGCompressor<dimensions>::decodeStream(ByteReader input, std::span<float> values) {
    // A stream too short for a marker and one with an unknown marker both fall through to the
    // error below.
    if (Marker marker{}; input.read(marker)) {
        switch (marker) {
        case Marker::singleZone:
            // No jobs are set up on this route, so the block uses work buffer 0.
            return makeWorkBuffers(1, values.size()) ? DecodeAndExpand({input, values}, 0)
                                                     : CodecResult::outOfMemory;
        case Marker::zoned:
        case Marker::zonedRevised: return decodeZones(input, values);
        }
    }
    logMessage("[ERROR] Unknown compressor version!\n");
    return CodecResult::invalidData;
}

template <int dimensions>
CodecResult SGCompressor<dimensions>::decodeZones(ByteReader input, std::span<float> values) {
    const CodecResult tableResult = readZoneTable(input, values);
    if (tableResult != CodecResult::ok) return tableResult;
    if (!passZoneMarkers()) return CodecResult::invalidData;

    // This must come before `jobCount` is asked for, as the number of work buffers depends on it.
    setupThreads(threadCount);
    // Jobs beyond the number of zones get none, and no zone needs more than its own values.
    size_t largestZone = 0;
    for (const Zone& zone : zones) largestZone = std::max(largestZone, zone.values.size());
    // With 8 jobs and 3 zones, 3 buffers are made. Jobs 3 to 7 find no zone at their index and so
    // never reach for a buffer.
    if (!makeWorkBuffers(std::min(jobCount(), std::max(zones.count(), 1)), largestZone))
        return CodecResult::outOfMemory;
    // This value stays, and is returned, unless a job replaces it.
    result = CodecResult::jobsNotRun;
    run();
    return result;
}

template <int dimensions>
CodecResult SGCompressor<dimensions>::readZoneTable(ByteReader input, std::span<float> values) {
    uint16_t count = 0;
    if (!input.read(count)) return reportBadZoneTable();
    const size_t columnBytes = count * sizeof(int32_t);
    // Two columns of 32-bit offsets follow the count, first for the output and then for the input.
    // For 2 zones that is 16 bytes, which must be there before the spans below are cut, since
    // cutting a span beyond its end is undefined.
    if (input.rest().size() < 2 * columnBytes) return reportBadZoneTable();
    ByteReader outputOffsets(input.rest().first(columnBytes));
    ByteReader inputOffsets(input.rest().subspan(columnBytes, columnBytes));
    const ByteSpan zoneData = input.rest().subspan(2 * columnBytes);

    if (!zones.setExactSize(count)) return CodecResult::outOfMemory;
    for (Zone& zone : zones) {
        ByteSpan bytes;
        // Input offsets count from the end of the table, and output offsets from the start of
        // `values`. Values before the first output offset belong to no zone.
        if (!cutNextStretch(outputOffsets, values, zone.values) ||
            !cutNextStretch(inputOffsets, zoneData, bytes)) {
            return reportBadZoneTable();
        }
        zone.input = ByteReader(bytes);
    }
    return CodecResult::ok;
}

/// A wrong marker is only logged. False when a zone is too short to have one.
template <int dimensions>
bool SGCompressor<dimensions>::passZoneMarkers() {
    for (Zone& zone : zones) {
        Marker marker{};
        // Reading moves the zone's own reader past the marker, so that `DecodeAndExpand` later
        // starts at the block.
        const bool hasMarker = zone.input.read(marker);
        if (marker != Marker::singleZone) {
            logMessage("[ERROR] No legacy markers for single threaded compression detected, during cache "
                       "decompression!\n");
        }
        if (!hasMarker) return false;
    }
    return true;
}

template <int dimensions>
bool SGCompressor<dimensions>::makeWorkBuffers(int count, size_t valueCount) {
    // A zone of 250 values gets 250 words, one of 2,000,000 gets 100,000, and an empty one still
    // gets 1.
    const size_t size = std::clamp<size_t>(valueCount, 1, workBufferSize);
    return workBuffers.setExactSize(count) &&
           std::ranges::all_of(workBuffers, [size](auto& buffer) { return buffer.allocate(size); });
}

template <int dimensions>
void SGCompressor<dimensions>::doParallelJob(Job& job) {
    // Job 0 turns `jobsNotRun` into `ok`, but only by exchange, so that a failure which another
    // job has already stored is not overwritten.
    if (job.index == 0) {
        CodecResult unchanged = CodecResult::jobsNotRun;
        result.compare_exchange_strong(unchanged, CodecResult::ok);
    }
    // Zones are dealt out in strides: with 4 jobs and 10 zones, job 1 takes zones 1, 5 and 9.
    for (int i = job.index; i < zones.count(); i += jobCount()) {
        const CodecResult outcome = DecodeAndExpand(zones[i], job.index);
        // Only failures are stored, for a late success must not hide one. The other jobs see the
        // failure after their current zone and stop there.
        if (outcome != CodecResult::ok) result = outcome;
        // `jobsNotRun` only means that job 0 has yet to start, which is no reason to leave zones out.
        if (const CodecResult shared = result; shared != CodecResult::ok && shared != CodecResult::jobsNotRun)
            return;
    }
}

template <int dimensions>
CodecResult SGCompressor<dimensions>::DecodeAndExpand(const Zone& zone, int job) {
    // The buffer goes with the job and not the zone: a job decodes its zones one after another, so
    // they can share it.
    return decodeBlock(zone.input, dimensions, zone.values, workBuffers[job].span());
}

// The header declares these two as instantiated elsewhere. As the member bodies are only visible
// here, another dimension would need its own line in both places.
template class SGCompressor<1>;
template class SGCompressor<3>;

} // namespace ZORUtils
