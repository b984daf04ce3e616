/*
 * Checks a string hash, a hash table built on keyed values, and a map from 64-bit tags to shared
 * names. The table is driven at random beside a std::set that serves as the model, then with keys
 * chosen to collide. The map tests follow capacity, reference counts and failing allocations, so
 * they also pin down who holds a name at each point.
 */
#include "foundation/ruxutils/memory_tracker.h"
#include "foundation/ruxutils/tag_map.h"
#include "tests/support/heap_faults.h"
#include "tests/support/random.h"

#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <vector>

namespace {

using namespace RuxUtils;

// A key made of an integer's four raw bytes. The view from key() points into the object, so the
// Word must outlive it.
struct Word {
    std::array<char, 4> bytes;

    static Word of(uint32_t value) { return std::bit_cast<Word>(value); }
    std::string_view key() const { return {bytes.data(), bytes.size()}; }
};

TEST(Lookup3, GivesThePublishedValues) {
    EXPECT_EQ(hashlittle(""), 0xDEADBEEFu);
    EXPECT_EQ(hashlittle("Four score and seven years ago"), 0x17770551u);
}

TEST(HopscotchTable, AgreesWithASetWhileItGrowsAndShrinks) {
    HopscotchTable<Word> table;
    std::set<uint32_t> expected;
    test::Random random;
    for (int step = 0; step < 40000; ++step) {
        // Steps 0 to 9999 fill, 10000 to 19999 drain, and so on in turn.
        const bool filling = step / 10000 % 2 == 0;
        const auto key = uint32_t(random.below(3000));
        const Word word = Word::of(key);
        ASSERT_EQ(table.find(word.key()) != nullptr, expected.contains(key));
        // One draw in twenty goes against the phase: an erase while filling, an insert while
        // draining.
        if (filling != (random.below(20) == 0)) {
            // The table is given a key only if the set lacked it, so this loop inserts no
            // duplicates.
            if (expected.insert(key).second) table.insert(word);
        } else {
            ASSERT_EQ(table.erase(word.key()), expected.erase(key) == 1);
        }
        ASSERT_EQ(table.count(), int(expected.size()));
    }
    for (const uint32_t key : expected) ASSERT_TRUE(table.erase(Word::of(key).key()));
    EXPECT_EQ(table.capacity(), 16u);
}

TEST(HopscotchTable, FindsKeysThatAllShareOneHome) {
    std::vector<Word> words;
    // A remainder of 255 means the low eight bits are all set, so these keys also agree modulo
    // 128, 64 and every smaller power of two.
    for (uint32_t key = 0; words.size() < 100; ++key)
        if (hashlittle(Word::of(key).key()) % 256 == 255) words.push_back(Word::of(key));

    HopscotchTable<Word> table;
    for (const Word& word : words) ASSERT_TRUE(table.insert(word));
    // Crowding has made it grow beyond what its load asks for.
    EXPECT_GT(table.capacity(), 128u);
    for (const Word& word : words) ASSERT_TRUE(table.erase(word.key()));
}

TEST(TagMap, GrowsAtTheFourteenthTagAndNotForAKnownOne) {
    TagMap map;
    for (uint64_t tag = 1; tag <= 13; ++tag) map.assign(tag << 40, RuxoStringRef("old"));
    // With 13 tags in 16 slots, replacing a known tag must not grow the map. Tag 0 with an empty
    // name is then an ordinary fourteenth entry and doubles it.
    map.assign(uint64_t{5} << 40, RuxoStringRef("new"));
    EXPECT_EQ(map.capacity(), 16u);
    map.assign(0, {});
    EXPECT_EQ(map.capacity(), 32u);
    EXPECT_EQ(map.count(), 14);
    EXPECT_STREQ(map.find(uint64_t{5} << 40).text(), "new");
    EXPECT_EQ(map.find(5).text(), nullptr);
}

TEST(TagMap, SharesNamesAndLosesNoneThatItAccepted) {
    const RuxoStringRef name("smoke");
    test::failEachAllocation([&](const test::HeapFault& fault) {
        TagMap source, target;
        std::set<uint64_t> accepted;
        for (uint64_t tag = 0; tag < 60; ++tag)
            if (source.assign(tag, name)) accepted.insert(tag);
        for (const uint64_t tag : accepted) EXPECT_EQ(source.find(tag).text(), name.text());
        // One reference belongs to the local name and one to each accepted tag.
        EXPECT_EQ(name.referenceCount(), 1 + int(accepted.size()));

        source.moveInto(target);
        EXPECT_EQ(source.count(), 0);
        EXPECT_EQ(name.referenceCount(), 1 + target.count());
        // Without a failure all 60 tags arrive and the source is back at its smallest capacity.
        EXPECT_TRUE(fault.struck() || (target.count() == 60 && source.capacity() == 16));
    });
    EXPECT_EQ(name.referenceCount(), 1);
}

TEST(TagMap, RestoresTheAllocationSwitchAfterFreeingAName) {
    RuxoStringRef::Record record{nullptr, [](void*) { ruxallocSetDefaultAllocations(true); }, nullptr, 1};
    TagMap map;
    {
        RuxoStringRef name;
        const RuxoStringRef::Record* address = &record;
        // Plants the handmade record and takes over its initial count of 1. The map raises it to
        // 2, the end of this scope lowers it to 1, and reset() brings it to 0 and runs the
        // callback, which turns the switch on.
        std::memcpy(static_cast<void*>(&name), &address, sizeof address);
        map.assign(1, name);
    }
    map.reset();
    EXPECT_EQ(record.references, 0);
    EXPECT_FALSE(ruxallocGetDefaultAllocationsEnable());
}

} // namespace
