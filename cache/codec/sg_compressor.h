#pragma once

#include "cache/codec/block_decoder.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/parallel.h"

#include <atomic>

namespace ZORUtils {

/// Decodes the compressed channels of cache files. A stream is one block, or a table of zones with a
/// block each, which are decoded in parallel. A block is a run of values for 1 `dimensions`, and a box
/// for 3.
///
/// It serves one caller at a time, and holds neither threads nor buffers between calls.
template <int dimensions>
class SGCompressor : public ZorParallel {
public:
    /// Decodes the `inputBytes` at `source`, or at the start of the file whose UTF-8 path `source` is, into
    /// at most `outputCount` floats. Floats that no block covers stay as they were; `decodeBlock` says what a
    /// failure leaves.
    CodecResult decompress(const void* source, int64_t inputBytes, float* out, int64_t outputCount,
                           bool sourceIsPath = false);

    void doParallelJob(Job& job) override;
    const char* getName() const override { return "SGCompressor"; }

    int32_t threadCount = allThreads;

private:
    struct Zone {
        ByteReader input;
        std::span<float> values;
    };

    CodecResult decodeStream(ByteReader input, std::span<float> values);
    CodecResult decodeZones(ByteReader input, std::span<float> values);
    CodecResult readZoneTable(ByteReader input, std::span<float> values);
    bool passZoneMarkers();
    bool makeWorkBuffers(int count, size_t valueCount);
    CodecResult DecodeAndExpand(const Zone& zone, int job);

    std::atomic<CodecResult> result = CodecResult::jobsNotRun;
    ZorArray<Zone> zones;
    /// One for each job.
    ZorArray<OwnedArray<uint32_t>> workBuffers;
};

extern template class SGCompressor<1>;
extern template class SGCompressor<3>;

} // namespace ZORUtils
