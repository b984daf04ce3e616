/*
 * Tests how particle channels are described, stored, decoded and searched by id. The storage tests
 * fill a TuvoFrame, load it and read the channels back; loading keeps the compressed bytes, and
 * the first read of a channel decodes them, which is also when damage shows. The id tests set
 * channels directly and compare lookups with a plain search, then change the system to see that
 * nothing stale is used.
 */
#include "tests/cache/sample_cache.h"
#include "tests/support/frames.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

using namespace ParticleChannels;
using standin::TuvoFrame;
using standin::TuvoParticleSystem;

namespace {

ZorvaneFramePartSys systemWithIds(const std::vector<int64_t>& ids) {
    ZorvaneFramePartSys system;
    // The count has to come before the channel, because a later change of the count drops the
    // channels, as the last test shows.
    system.setNumParticles(static_cast<int32_t>(ids.size()));
    test::setParticleChannel(system, id, ids);
    return system;
}

} // namespace

TEST(ParticleSystem, DescribesItsChannels) {
    // Channel 18 has 4 bytes and one component but no type, so a size alone does not make a
    // channel known.
    const struct {
        int channel, bytes, components;
        Type type;
    } cases[] = {{0, 12, 3, Type::real},    {3, 4, 1, Type::real},        {6, 0, 0, Type::none},
                 {8, 12, 3, Type::real},    {10, 8, 1, Type::identifier}, {12, 4, 1, Type::integer},
                 {16, 4, 1, Type::integer}, {17, 4, 1, Type::real},       {18, 4, 1, Type::none}};
    const ZorvaneFramePartSys system;
    for (const auto& [channel, bytes, components, type] : cases) {
        EXPECT_EQ(system.getChannelElementSize(channel), bytes) << channel;
        EXPECT_EQ(system.getChannelComponents(channel), components) << channel;
        EXPECT_EQ(system.getChannelType(channel), type) << channel;
    }
}

TEST(ParticleSystem, EveryMethodKeepsEveryBit) {
    const test::ThreadPool pool;
    test::Random random;
    for (const Method method :
         {Method::raw, Method::zip, Method::codec, Method::planarCodec, Method::zippedBitPlanes}) {
        for (const int count : {1, 32, 33, 700}) {
            TuvoFrame file;
            TuvoParticleSystem& written = file.addSystem("Splash");
            written.count = count;
            for (const int channel : {position, age, id}) {
                // Half the words are denormal as floats, and workers flush those in arithmetic.
                std::vector<float> words(static_cast<size_t>(count * storedComponents(channel)));
                // The product binds tighter than the shift, so a word moves by 0 or 12 bits; 12
                // clears the sign and exponent and leaves 20 bits of the fraction.
                for (float& word : words) word = std::bit_cast<float>(random.word() >> 12 * random.below(2));
                written.channels[channel] = {words, method, {.zones = 3}};
            }
            const auto frame = test::load(file);
            ZorvaneFramePartSys& system = frame->particleSystems[0];
            // This must come before holdsChannelsOf, whose reads decode the channels and release
            // their compressed bytes.
            EXPECT_TRUE(system.channels[position].data.empty()) << "Loading must decode nothing.";
            EXPECT_EQ(system.getNumParticles(), count);
            EXPECT_TRUE(test::holdsChannelsOf(system, written)) << int(method) << ", " << count;
            EXPECT_TRUE(system.channels[position].compressed.empty());
        }
    }
}

TEST(ParticleSystem, DropsADamagedChannelButKeepsOneOfUnknownMethod) {
    TuvoFrame file;
    TuvoParticleSystem& written = file.addSystem("Mist");
    written.count = 2;
    // Two particles need two words here. Size has one too few and age one too many, yet both stay
    // in the mask until they are first read.
    written.channels[size] = {{1}, Method::raw, {}};
    written.channels[age] = {{1, 2, 3}, Method::zip, {}};
    written.channels[viscosity] = {{1, 2}, Method{7}, {}};
    // Two velocities take six words; the three given fill particle 0, so particle 1 reads as zero.
    written.channels[velocity] = {{1, 2, 3}, Method::zip, {}};
    written.channels[18] = {{1, 2}, Method::raw, {}};
    const auto frame = test::load(file);
    ZorvaneFramePartSys& system = frame->particleSystems[0];
    EXPECT_EQ(system.channelMask, 1 << velocity | 1 << size | 1 << age | 1 << viscosity);

    const test::LogCapture log;
    Vector value(-1.0f);
    EXPECT_FALSE(system.getValue(0, viscosity, &value));
    EXPECT_TRUE(system.hasChannel(viscosity));
    EXPECT_FALSE(system.getValue(0, position, &value));
    EXPECT_FALSE(system.getValue(0, 18, &value));
    EXPECT_FALSE(system.getValue(2, velocity, &value));
    EXPECT_TRUE(system.getValue(1, velocity, &value));
    EXPECT_EQ(value, Vector(0.0f)) << "What a short stream leaves out is zero.";
    // An unknown method, an absent channel and an index past the end are refused without a
    // message, unlike the damaged channels below.
    EXPECT_EQ(log.text(), "");

    for (const int damaged : {size, age}) {
        EXPECT_FALSE(system.getValue(0, damaged, &value));
        EXPECT_FALSE(system.hasChannel(damaged));
    }
    EXPECT_TRUE(log.contains("[ERROR] Error decompressing particle channel 2 with method 0\n"));
    EXPECT_TRUE(log.contains("[ERROR] Error decompressing particle channel 3 with method 1\n"));
}

TEST(ParticleSystem, FindsParticlesByIdLikeALinearSearch) {
    std::vector<int64_t> shuffled;
    // 37 and 101 have no common factor, so this visits each even number from -20 to 180 once, out
    // of order: -20, 54, 128 and so on.
    for (int64_t i = 0; i < 101; ++i) shuffled.push_back(i * 37 % 101 * 2 - 20);
    for (const std::vector<int64_t>& ids : {{}, {7}, {4, 9, 2}, {0, 3, 5, 8, 13}, shuffled}) {
        ZorvaneFramePartSys system = systemWithIds(ids);
        for (int64_t wanted = -25; wanted < 200; ++wanted) {
            const auto found = std::ranges::find(ids, wanted);
            ASSERT_EQ(system.findParticleByID(wanted),
                      found == ids.end() ? ZorvaneFramePartSys::noParticle : found - ids.begin())
                << wanted;
        }
        // Sorted ids can be searched as they are; an order is kept just for unsorted ones.
        EXPECT_EQ(system.idOrder.empty(), std::ranges::is_sorted(ids));
    }
}

TEST(ParticleSystem, ForgetsWhatNoLongerFitsIt) {
    ZorvaneFramePartSys system = systemWithIds({4, 9, 2});
    EXPECT_EQ(system.findParticleByID(2), 2);
    // Copied after a lookup has built the order, so the copy must go on working when the
    // original's ids change.
    ZorvaneFramePartSys copy = system;

    test::setParticleChannel<int64_t>(system, id, {9, 2, 4});
    EXPECT_EQ(system.findParticleByID(2), 1);
    // Three ids of 8 bytes need 24 bytes, so 5 are refused.
    EXPECT_FALSE(system.setChannelData(id, "short", 5));
    system.setNumParticles(40);
    EXPECT_EQ(system.channelMask, 0);
    EXPECT_EQ(system.findParticleByID(2), ZorvaneFramePartSys::noParticle);
    EXPECT_EQ(copy.findParticleByID(9), 1);
}
