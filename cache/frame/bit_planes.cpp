/*
 * Restores 32-bit particle words from a zlib stream that stores them as bit planes. The whole
 * stream is inflated first, on the calling thread. Parallel jobs then each take a range of
 * particle groups, collect 32 plane words for a component, transpose them as a bit matrix and
 * write out one word for each particle.
 */
#include "cache/frame/bit_planes.h"

#include "cache/codec/inflate_zip.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/parallel.h"

#include <array>

using ZORUtils::CodecResult;

namespace {

constexpr size_t wordBits = 32;
using BitMatrix = std::array<uint32_t, wordBits>;

/// Bit k of word i changes places with bit i of word k, by swapping ever smaller off-diagonal blocks.
void transpose(BitMatrix& rows) {
    // The mask selects the low half of each block pair and is refined with the block size:
    // 0x0000FFFF for 16, then 0x00FF00FF for 8.
    uint32_t lowColumns = 0x0000FFFF;
    for (size_t block = wordBits / 2; block > 0; block /= 2, lowColumns ^= lowColumns << block) {
        // The step skips rows whose `block` bit is set, since they were already handled as
        // partners: for 16 it visits rows 0 to 15.
        for (size_t row = 0; row < wordBits; row = (row + block + 1) & ~block) {
            const uint32_t differing = (rows[row] >> block ^ rows[row + block]) & lowColumns;
            rows[row] ^= differing << block;
            rows[row + block] ^= differing;
        }
    }
}

/// Turns bit planes into words. Its range counts groups of 32 particles, one word of each plane.
class PRTIN : public ZORUtils::ZorParallel {
public:
    PRTIN(size_t particleCount, size_t componentCount, void* target)
        : particles(particleCount), components(componentCount), groups((particles + wordBits - 1) / wordBits),
          words(static_cast<std::byte*>(target)) {}

    const char* getName() const override { return "MT PRTIN"; }

    CodecResult decode(ZORUtils::ByteSpan stream) {
        // Planes are padded to whole words: 33 particles make 2 groups, so 3 components take 2 * 3
        // * 32 = 192 words.
        if (!planes.setExactSize(static_cast<int64_t>(groups * components * wordBits))) {
            return CodecResult::outOfMemory;
        }
        const auto planeBytes = static_cast<int64_t>(planes.span().size_bytes());
        if (!inflateZip(stream.data(), std::ssize(stream), planes.data(), planeBytes)) {
            return CodecResult::invalidData;
        }
        auto* work = new ZORUtils::TMTJobProcHolder<PRTIN>(this, &PRTIN::gatherGroups);
        if (!work) return CodecResult::outOfMemory;
        setHolder(work);
        setupThreads(allThreads);
        // Groups cover separate particles, so no two jobs write the same word of the target.
        splitRange(static_cast<int64_t>(groups));
        runHolder();
        return CodecResult::ok;
    }

private:
    void gatherGroups(ZORUtils::Job& job) {
        for (int64_t group = job.begin; group < job.end; ++group) {
            for (size_t component = 0; component < components; ++component) {
                gather(static_cast<size_t>(group), component);
            }
        }
    }

    void gather(size_t group, size_t component) {
        BitMatrix bits;
        for (size_t bit = 0; bit < wordBits; ++bit) {
            // One plane's words lie together, so neighbouring bits are `groups` words apart.
            bits[bit] = planes.span()[(component * wordBits + bit) * groups + group];
        }
        transpose(bits);
        const size_t first = group * wordBits;
        // The last group may be partly padding: of 33 particles, group 1 writes only one.
        for (size_t i = 0; i < std::min(wordBits, particles - first); ++i) {
            // The target is untyped and may hold floats or integers, so the bits are copied as
            // bytes.
            std::memcpy(words + ((first + i) * components + component) * sizeof(uint32_t), &bits[i],
                        sizeof(uint32_t));
        }
    }

    const size_t particles;
    const size_t components;
    const size_t groups;
    std::byte* const words;
    ZORUtils::ZeroedArray<uint32_t, int64_t> planes;
};

} // namespace

CodecResult inflateBitPlanes(ZORUtils::ByteSpan stream, size_t particles, int components, void* words) {
    return PRTIN(particles, static_cast<size_t>(components), words).decode(stream);
}
