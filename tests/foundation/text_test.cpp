/*
 * Checks the text helpers: bounded copying and formatting, integer output, list splitting, a
 * growing character buffer and a seed hash. Most cases sit at a limit, such as a buffer that is
 * exactly full, one character too long or of size zero. The buffer tests also make allocations
 * fail to show what text remains.
 */
#include "foundation/ruxutils/char_buffer.h"
#include "foundation/ruxutils/hash_to_seed.h"
#include "foundation/ruxutils/list_tokenizer.h"
#include "foundation/ruxutils/text.h"
#include "tests/support/heap_faults.h"

#include <string>
#include <vector>

using RuxUtils::CharBuffer;

namespace {

std::vector<std::string> tokensOf(const char* list) {
    std::vector<std::string> tokens;
    RuxUtils::ListTokenizer tokenizer;
    for (const char* token = tokenizer.begin(list); token; token = tokenizer.next()) tokens.push_back(token);
    return tokens;
}

TEST(Text, BoundedWritesCutAndTerminate) {
    // The columns are text, buffer size, expected content and the two return values. The copy
    // counts its terminator, so "ab" gives 3, while formatting gives the length without it, or -1
    // when cut. Size 0 leaves the buffer untouched.
    const std::tuple<const char*, int, const char*, int, int> cases[] = {
        {"abc", 4, "abc", 4, 3}, {"abcd", 4, "abc", 4, -1}, {"ab", 8, "ab", 3, 2}, {"ab", 0, "old", 0, 0}};
    for (const auto& [text, size, expected, bytesCopied, lengthFormatted] : cases) {
        char copied[8] = "old";
        char formatted[8] = "old";
        EXPECT_EQ(copyStringN(copied, text, size), bytesCopied);
        EXPECT_EQ(RuxUtils::safeSnprintf(formatted, size, "%s", text), lengthFormatted);
        EXPECT_STREQ(copied, expected);
        EXPECT_STREQ(formatted, expected);
    }
}

TEST(Text, WritesIntegersInAnyRadixUpToSixteen) {
    // The columns are value, radix, size and result. Only decimal shows a minus sign. Digits that
    // don't fit are lost from the front: -1234 in four characters, one of them the terminator,
    // leaves "234".
    const std::tuple<int64_t, int, int, const char*> cases[] = {
        {-255, 10, 32, "-255"}, {-255, 16, 32, "FF"},  {5, 2, 32, "101"},
        {5, 1, 32, ""},         {5, 17, 32, ""},       {0, 10, 2, "0"},
        {0, 10, 1, ""},         {-1234, 10, 4, "234"}, {INT64_MIN, 10, 32, "-9223372036854775808"}};
    for (const auto& [value, radix, size, expected] : cases) {
        char text[32] = "old";
        EXPECT_STREQ(RuxUtils::intToText(value, text, radix, size), expected);
    }
}

TEST(ListTokenizer, DropsShortTokensExceptTheLastAndCutsLongOnes) {
    using Tokens = std::vector<std::string>;
    // The single "x" and the empty token are dropped, but "y" stays because it is last.
    EXPECT_EQ(tokensOf("x;;C:/b;y"), (Tokens{"C:/b", "y"}));
    EXPECT_EQ(tokensOf("C:/a;C:/b;"), (Tokens{"C:/a", "C:/b"}));
    EXPECT_EQ(tokensOf(nullptr), Tokens{});
    // The list is cut after 51200 characters: 51196 letters, the separator and "bcd". The first
    // token is then cut to 1023.
    EXPECT_EQ(tokensOf((std::string(51196, 'a') + ";bcdef;gh").c_str()),
              (Tokens{std::string(1023, 'a'), "bcd"}));
}

TEST(CharBuffer, MovesToTheHeapOnlyWhenFullAndKeepsItsTextWithoutMemory) {
    char storage[8] = "ab";
    CharBuffer small(storage, sizeof storage, CharBuffer::Start::keepText);
    // Seven characters and the terminator fill the eight bytes exactly, so the next one forces the
    // move.
    small.appendInteger(-1234);
    EXPECT_EQ(small.text(), storage);
    small.appendText("!");
    EXPECT_NE(small.text(), storage);
    EXPECT_STREQ(small.text(), "ab-1234!");

    test::failEachAllocation([](const test::HeapFault& fault) {
        CharBuffer buffer;
        for (int i = 0; i < 4; ++i) buffer.appendText(std::string(700, 'x').c_str());
        // A failed append loses just its own 700 characters, and later ones still succeed.
        EXPECT_EQ(buffer.text(), std::string(fault.struck() ? 2100 : 2800, 'x'));
    });
}

TEST(CharBuffer, AGrowthFactorSavesAllocations) {
    CharBuffer buffer;
    buffer.setGrowthFactor(4);
    // Room for 1, 4 and 16 KiB.
    const test::HeapFault fault(3);
    for (int i = 0; i < 16; ++i) buffer.appendText(std::string(1000, 'x').c_str());
    EXPECT_EQ(buffer.text(), std::string(16000, 'x'));
}

TEST(HashToSeed, GivesTheKnownValuesWhateverTheOldSeed) {
    const float position[] = {1, 2, 3};
    uint32_t seed = 99;
    // Null with length 0 is valid input. The old 99 has no influence, as each call overwrites the
    // seed.
    hashToSeed(&seed, nullptr, 0);
    EXPECT_EQ(seed, 0x378F075Du);
    hashToSeed(&seed, position, sizeof position);
    EXPECT_EQ(seed, 0x39943653u);
    hashToSeed(&seed, "abcde", 5);
    EXPECT_EQ(seed, 0x9F8EFA38u);
}

} // namespace
