#include "foundation/ruxutils/files.h"
#include "foundation/zorutils/string.h"
#include "tests/support/folders.h"
#include "tests/support/heap_faults.h"
#include "tests/support/random.h"

#include <cstring>
#include <vector>

using test::HeapFault;
using ZORUtils::ZorString;
using namespace std::string_literals;

namespace {

std::string randomText(test::Random& random, int longest) {
    std::string text(random.below(longest + 1), ' ');
    for (char& c : text) c = "ab"[random.below(2)];
    return text;
}

int replaceAll(std::string& text, const std::string& what, const std::string& with) {
    int count = 0;
    for (size_t at = 0; !what.empty() && (at = text.find(what, at)) != text.npos; at += with.size(), ++count)
        text.replace(at, what.size(), with);
    return count;
}

TEST(ZorString, FollowsAStandardStringThroughRandomOperations) {
    test::Random random;
    ZorString string;
    std::string model;
    for (int step = 0; step < 5000; ++step) {
        const std::string piece = randomText(random, 3);
        const std::string other = randomText(random, 3);
        const int at = random.below(string.length() + 1);
        switch (random.below(7)) {
        case 0:
            string = piece.c_str() + string + other.c_str();
            model = piece + model + other;
            break;
        case 1:
            string += string.ptr() + at;
            model += model.substr(at);
            break;
        case 2:
            string = string.ptr() + at;
            model.erase(0, at);
            break;
        case 3:
            ASSERT_EQ(string.replace(piece.c_str(), other.c_str()), replaceAll(model, piece, other));
            break;
        case 4:
            string = string.substr(at, 40);
            model = model.substr(at, 40);
            break;
        case 5:
            string.removeLast();
            if (!model.empty()) model.pop_back();
            break;
        default: ASSERT_EQ(string.find(piece.c_str(), at), int(model.find(piece, at)));
        }
        ASSERT_EQ(string.view(), model);
        ASSERT_EQ(string.ptr(), model);
    }
}

TEST(ZorString, KeepsTheSharedHeaderAndGrowthRule) {
    ZorString string;
    std::vector<int> capacities = {string.capacity()};
    while (string.length() < 22)
        if ((string += 'x').capacity() != capacities.back()) capacities.push_back(string.capacity());
    EXPECT_EQ(capacities, (std::vector{2, 4, 6, 8, 11, 14, 17, 21, 25}));

    string = std::string(100, 'x');
    string = "short";
    const char16_t* wide = string.toWide();
    struct {
        int32_t capacity, length;
        const char16_t* wide;
    } header;
    std::memcpy(&header, string.ptr() - sizeof header, sizeof header);
    EXPECT_EQ(header.capacity, 114);
    EXPECT_EQ(header.length, 5);
    EXPECT_EQ(header.wide, wide);
}

TEST(ZorString, ClampsPositionsAndTakesNullAsEmpty) {
    const char* none = nullptr;
    ZorString string = "AbC\xC4[";
    EXPECT_EQ(string.substr(-3, 2), "Ab");
    EXPECT_EQ(string.substr(10, 2), none);
    EXPECT_EQ(string.substr(1, -1), "");
    EXPECT_EQ(string.find('b', 2), ZorString::notFound);
    EXPECT_EQ(string.find("", 6), ZorString::notFound);
    EXPECT_EQ(string.replace("A", none), 0);
    string.toLower();
    string.truncate(9);
    EXPECT_EQ(string, "abc\xC4[");
    string.truncate(4);
    EXPECT_EQ(string.lastChar(), 0xC4);
    string.truncate(-5);
    EXPECT_EQ(string.lastChar(), 0);
}

TEST(ZorString, AWideCopyOutlivesChangesOfTheText) {
    ZorString string(u"d\u00FCne");
    string += u"\U0001F600";
    EXPECT_EQ(string, "d\xC3\xBCne\xF0\x9F\x98\x80");
    const char16_t* wide = string.toWide();
    string += std::string(50, 'x');
    string = ZorString::format("%s %05.1f", "long enough to grow", 2.5);
    EXPECT_TRUE(wide == u"d\u00FCne\U0001F600"s);
    EXPECT_TRUE(string.toWide() == u"long enough to grow 002.5"s);
}

TEST(ZorString, KeepsItsTextWhenMemoryRunsOut) {
    using Change = void (*)(ZorString&);
    const std::pair<Change, const char*> cases[] = {
        {[](ZorString& s) { s = "a much longer text"; }, "a much longer text"},
        {[](ZorString& s) { s += s; }, "abcaabca"},
        {[](ZorString& s) { s += u" and wide"; }, "abca and wide"},
        {[](ZorString& s) { s.printf("%10d", 1); }, "         1"},
        {[](ZorString& s) { s.replace("a", "12345"); }, "12345bc12345"},
        {[](ZorString& s) { EXPECT_NE(s.toWide(), nullptr); }, "abca"}};
    for (const auto& example : cases) {
        test::failEachAllocation([&](const HeapFault& fault) {
            ZorString string = "abca";
            if (fault.struck()) {
                EXPECT_EQ(string.capacity(), 0);
                EXPECT_EQ(string, "");
                string = "abca";
            }
            example.first(string);
            EXPECT_TRUE(string == example.second || (fault.struck() && string == "abca")) << string.ptr();
        });
    }
}

TEST(ZorString, ReadsOnlyLengthsThatTheFileCanHold) {
    const std::string large(5000, 'x');
    const std::tuple<std::string, bool, std::string> cases[] = {{"\3\0\0\0a\0cd"s, true, "a\0c"s},
                                                                {"\0\0\0\0"s, true, ""},
                                                                {"\x88\x13\0\0"s + large, true, large},
                                                                {"\x89\x13\0\0"s + large, false, ""},
                                                                {"\4\0\0\0xyz"s, false, ""},
                                                                {"\3\0"s, false, ""},
                                                                {"\xFF\xFF\xFF\xFFxyz"s, false, ""},
                                                                {"\0\0\0\x70xyz"s, false, ""}};
    const std::string path = test::scratchPath("string.bin");
    for (const auto& [bytes, succeeds, text] : cases) {
        test::writeFile(path, bytes);
        const RuxUtils::FileHandle file(RuxUtils::fopenUtf8(path.c_str(), "rb"));
        ZorString string = "old";
        EXPECT_EQ(string.read(file.get()), succeeds);
        EXPECT_EQ(ZorString(string).view(), text);
        EXPECT_LT(string.capacity(), 10000);
    }
}

} // namespace
