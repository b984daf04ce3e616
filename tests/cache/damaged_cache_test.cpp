/*
 * Loads a small sample cache after cutting it short, changing one byte at a time or failing its
 * allocations, in three layouts. The fixture encodes the intact file and limits the size of a heap
 * block. survive then loads a damaged copy, uses the frame if loading succeeds and checks that no
 * block stays allocated. The loops over the bytes stop at the first failure, so the trace names
 * the offset that caused it.
 */
#include "tests/cache/sample_cache.h"
#include "tests/support/frame_use.h"
#include "tests/support/heap_faults.h"

#include <gtest/gtest.h>

using standin::ParticleLayout;

namespace {

constexpr size_t largestBlock = 1 << 20;
constexpr size_t longestFooter = 20;

bool declaresMuchData(const ZorvaneFrameData& frame) {
    // Half as many Vectors as the largest block holds. A frame that declares more may run into the
    // limit; a smaller one may not.
    constexpr int64_t many = largestBlock / sizeof(Vector) / 2;
    const Vec3i size = frame.resolution;
    return size.cellCount() > many || std::ranges::any_of(frame.particleSystems, [](const auto& system) {
               return system.numParticles > many;
           });
}

struct Layout {
    int32_t version;
    ParticleLayout particles;
};

class DamagedCache : public testing::TestWithParam<Layout> {
protected:
    DamagedCache() {
        file.listsSystems = file.particleLayout != ParticleLayout::compressedRecord;
        file.systems.pop_back();
        intact = file.encode();
        // Set last, so the limit does not apply while the sample is built.
        standin::memory::limitBlockSize(largestBlock);
    }
    // The limit is global and would otherwise stay in force for later tests.
    ~DamagedCache() override { standin::memory::limitBlockSize(SIZE_MAX); }

    /// Whatever the file holds, nothing may leak, and only its declared sizes may ask for much memory.
    static ReadResult survive(const std::string& bytes) {
        const int64_t blocks = standin::memory::liveBlocks();
        const int64_t refusals = standin::memory::refusals();
        // Held by pointer, so the frame can be destroyed before the blocks are counted again.
        auto frame = std::make_unique<ZorvaneFrameData>();
        const ReadResult result = test::loadBytes(*frame, bytes);
        if (result == ReadResult::ok) test::useEverything(*frame);
        EXPECT_TRUE(standin::memory::refusals() == refusals || declaresMuchData(*frame));
        frame.reset();
        EXPECT_EQ(standin::memory::liveBlocks(), blocks);
        return result;
    }

    void surviveEachByteChangedBy(char flippedBits) {
        for (size_t at = 0; at < intact.size() && !HasFailure(); ++at) {
            SCOPED_TRACE(at);
            std::string bytes = intact;
            // 0x01 turns 6 into 7 and 7 into 6; with all bits set, 0x06 becomes 0xF9.
            bytes[at] ^= flippedBits;
            survive(bytes);
        }
    }

    // Initialised before the constructor's body runs, which edits and then encodes it.
    standin::TuvoFrame file = test::sampleCache(GetParam().version, GetParam().particles);
    std::string intact;
};

} // namespace

TEST_P(DamagedCache, CutOffAnywhereIsRefused) {
    const std::string footer = intact.substr(intact.size() - longestFooter);
    for (size_t length = 0; length < intact.size() && !HasFailure(); ++length) {
        SCOPED_TRACE(length);
        // Seven bytes count as broken, while eight only lack the footer.
        EXPECT_EQ(survive(intact.substr(0, length)), length < 8 ? ReadResult::broken : ReadResult::noFooter);
        // With a footer back at the end, loading can get past that check to the cut contents. Any
        // result will do as long as the checks in survive hold.
        survive(intact.substr(0, length) + footer);
    }
}

TEST_P(DamagedCache, SurvivesAnyByteOffByOne) {
    surviveEachByteChangedBy(0x01);
}

TEST_P(DamagedCache, SurvivesAnyByteInverted) {
    surviveEachByteChangedBy(~0);
}

TEST_P(DamagedCache, EachFailedAllocationGivesAnErrorOrIsMadeUpForLater) {
    test::failEachAllocation([&](const test::HeapFault& fault) {
        ZorvaneFrameData frame;
        if (test::loadBytes(frame, intact, {.mapping = "2,Smoke_zor;7,ColorR_zor;"}) != ReadResult::ok) {
            // Loading the intact file may fail only if an allocation did.
            EXPECT_TRUE(fault.struck());
            return;
        }
        test::useEverything(frame);
        EXPECT_EQ(test::cellsOf(frame, GridChannels::ChSmoke), file.grids[GridChannels::ChSmoke].cells);
        EXPECT_EQ(test::cellsOf(frame, GridChannels::ChRed), std::vector(18, 1.0f));
        // The mapping assigns grids to two channels only, so this one has none.
        EXPECT_FALSE(frame.getChannel(GridChannels::ChT).present);
        EXPECT_STREQ(frame.particleSystems[0].getName(), "Foam");
        // Only a channel that is decompressed on first use can be lost after loading.
        const bool mayBeLost = fault.struck() && file.particleLayout == ParticleLayout::chunk;
        EXPECT_TRUE(mayBeLost || test::holdsChannelsOf(frame.particleSystems[0], file.systems[0]));
    });
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamagedCache,
                         testing::Values(Layout{2, ParticleLayout::rawRecord},
                                         Layout{4, ParticleLayout::compressedRecord},
                                         Layout{6, ParticleLayout::chunk}));
