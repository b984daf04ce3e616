/*
 * Checks the conversion between UTF-8 and UTF-16 against the standard library and on invalid
 * input. A byte that can't be decoded becomes U+100000 plus its value, and narrowing turns it
 * back, so any text without a zero byte survives the round trip.
 */
#include "foundation/ruxutils/unicode.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

using RuxUtils::utf16ToUtf8;
using RuxUtils::utf8ToUtf16;

namespace {

// The first call only measures, without the terminator. The extra unit in the second is the
// string's own terminator.
std::u16string widen(const std::string& text) {
    std::u16string wide(utf8ToUtf16(text.c_str(), nullptr, 0), u'?');
    utf8ToUtf16(text.c_str(), wide.data(), int(wide.size()) + 1);
    return wide;
}

std::string narrow(const std::u16string& wide) {
    std::string text(utf16ToUtf8(wide.c_str(), nullptr, 0), '?');
    utf16ToUtf8(wide.c_str(), text.data(), int(text.size()) + 1);
    return text;
}

/// The standard library's UTF-8 for the characters.
template <typename Char>
std::string standardUtf8(const std::basic_string<Char>& characters) {
    struct Converter : std::codecvt<Char, char8_t, std::mbstate_t> {};
    std::u8string bytes(4 * characters.size(), 0);
    std::mbstate_t state = {};
    const Char* read = nullptr;
    char8_t* end = nullptr;
    Converter().out(state, characters.data(), characters.data() + characters.size(), read, bytes.data(),
                    bytes.data() + bytes.size(), end);
    return {bytes.data(), end};
}

TEST(Unicode, AgreesWithTheStandardLibraryOnEveryCharacter) {
    std::u32string characters;
    // Leaves out the surrogates, which are no characters, and the 256 code points used for
    // escaping.
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && (c < 0x100000 || c > 0x1000FF)) characters += c;
    const std::string text = standardUtf8(characters);
    // Shows that the standard conversion ran to the end, since most characters take four bytes.
    ASSERT_GT(text.size(), 3 * characters.size());
    const std::u16string wide = widen(text);
    EXPECT_TRUE(standardUtf8(wide) == text);
    EXPECT_TRUE(narrow(wide) == text);
}

TEST(Unicode, EscapesInvalidBytesAndUnescapesNothingElse) {
    EXPECT_TRUE(widen("A\xFFz") == u"A\U001000FFz");
    EXPECT_TRUE(widen("\xC0\x80") == u"\U001000C0\U00100080");
    // These bytes are valid UTF-8 for U+1000C1, which narrowing would take for an escaped C1. Each
    // byte is therefore escaped separately.
    EXPECT_TRUE(widen("\xF4\x80\x83\x81") == u"\U001000F4\U00100080\U00100083\U00100081");
    EXPECT_EQ(narrow(u"\U0010002F"), "\xF4\x80\x80\xAF");
    EXPECT_EQ(narrow({0xDC00, 0xDC00}), "\xED\xB0\x80\xED\xB0\x80");
}

TEST(Unicode, AnyBytesSurviveTheRoundTrip) {
    // Decoded as they stand, the first two would join into the pair for U+10002F and return as
    // four bytes instead of six.
    const char* surrogates[] = {"\xED\xAF\x80", "\xED\xB0\xAF", "\xED\xA0\xBD"};
    test::Random random;
    std::string text;
    while (text.size() < 100000) {
        if (random.below(4) == 0)
            text += surrogates[random.below(3)];
        else
            text += char(1 + random.below(255));
    }
    EXPECT_TRUE(narrow(widen(text)) == text);
}

TEST(Unicode, AFullBufferNeverEndsInHalfACharacter) {
    char16_t wide[] = u"????";
    // The pair needs two units beside the letter and the terminator, so it is dropped whole.
    EXPECT_EQ(utf8ToUtf16("a\xF0\x9F\x98\x80", wide, 3), 1);
    EXPECT_EQ(wide[1], 0);
    char text[] = "????";
    EXPECT_EQ(utf16ToUtf8(u"a\u20AC", text, 3), 1);
    EXPECT_STREQ(text, "a");
}

} // namespace
