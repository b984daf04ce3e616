#include "foundation/zorutils/frame_file_name.h"

#include "foundation/ruxutils/files.h"
#include "foundation/ruxutils/text.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <string_view>

using RuxUtils::fileNameOf;
using RuxUtils::folderOf;
using ZORUtils::ZorString;

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view decimalDigits = "0123456789";
constexpr int widestNumber = 12;
constexpr size_t longestWildcard = 15;

struct FrameToken {
    size_t length = 0; ///< In the pattern.
    int width = 0;
    bool zeroFill = false;
    bool isUnsigned = false;
};

/// Reads the optional 0 and the width that follow the first `opening` characters of `text`.
FrameToken parseOptions(std::string_view text, size_t opening) {
    FrameToken token = {.length = opening, .zeroFill = text.substr(opening).starts_with('0')};
    for (; token.length < text.size() && decimalDigits.find(text[token.length]) != npos; ++token.length)
        token.width = std::min(token.width * 10 + (text[token.length] - '0'), widestNumber);
    return token;
}

/// The token that `text` begins with, if any.
std::optional<FrameToken> parseToken(std::string_view text) {
    if (text.starts_with('#')) {
        const size_t run = std::min(text.find_first_not_of('#'), text.size());
        return FrameToken{.length = run, .width = int(std::min<size_t>(run, widestNumber)), .zeroFill = true};
    }
    const bool isConversion = text.starts_with('%');
    const std::string_view opening = isConversion ? "%" : "<frame";
    const std::string_view closings = isConversion ? "diuDIU" : ">";
    if (!text.starts_with(opening)) return {};
    FrameToken token = parseOptions(text, opening.size());
    if (token.length == text.size()) return {};
    const char closing = text[token.length++];
    if (closings.find(closing) == npos) return {};
    token.isUnsigned = closing == 'u' || closing == 'U';
    return token;
}

/// Walks a pattern, handing its tokens to `onToken` and everything else to `onText`.
template <typename OnText, typename OnToken>
void scanPattern(std::string_view pattern, OnText onText, OnToken onToken) {
    onText(folderOf(pattern));
    for (std::string_view rest = fileNameOf(pattern); !rest.empty();) {
        const std::optional<FrameToken> token = parseToken(rest);
        const size_t length = token ? token->length : rest.starts_with("%%") ? 2 : 1;
        if (token)
            onToken(*token);
        else
            onText(rest.substr(0, length));
        rest.remove_prefix(length);
    }
}

using NumberText = char[widestNumber + 1];

std::string_view intToText(int frame, const FrameToken& token, NumberText& text) {
    if (frame == INT_MIN) return {};
    const int64_t value = token.isUnsigned ? int64_t(uint32_t(frame)) : frame;
    RuxUtils::safeSnprintf(text, sizeof text, token.zeroFill ? "%0*" PRId64 : "%*" PRId64, token.width,
                           value);
    return text;
}

/// The number that the whole of `text` spells, after any filling spaces.
int parseFrameNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : noFrameNumber;
}

/// The file name up to its last "."; empty when it has none.
std::string_view stemOf(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    return name.substr(0, dot == npos ? 0 : dot);
}

/// Matches the literal text first, so that a digit or "-" next to a "*" is not taken for a piece
/// of the number. `known` is the number that earlier wildcards stood for.
int matchStem(std::string_view name, std::string_view pattern, int known) {
    const size_t star = pattern.find('*');
    if (star == npos) return name == pattern ? known : noFrameNumber;
    if (!name.starts_with(pattern.substr(0, star))) return noFrameNumber;
    name.remove_prefix(star);
    pattern.remove_prefix(star + 1);
    // Wildcards can share a run of zeros in countless ways, and all are as good as the first.
    const bool sharesZeros =
        pattern.substr(std::min(pattern.find_first_not_of('0'), pattern.size())).starts_with('*');
    for (size_t length = 1; length <= name.size(); ++length) {
        const int number = parseFrameNumber(name.substr(0, length));
        if (number == noFrameNumber || (known != noFrameNumber && number != known)) continue;
        if (matchStem(name.substr(length), pattern, number) == number) return number;
        if (known == 0 && sharesZeros) break;
    }
    return noFrameNumber;
}

} // namespace

ZorString makeFrameFileName(const char* pattern, int frame, const char* wildcard) {
    ZorString name;
    if (!pattern) return name;
    const std::string_view wildcardText =
        std::string_view(wildcard ? wildcard : "").substr(0, longestWildcard);
    size_t wholeLength = 0;
    const auto append = [&](std::string_view piece) {
        name += piece;
        wholeLength += piece.size();
    };
    scanPattern(pattern, append, [&](const FrameToken& token) {
        NumberText number;
        append(frame == noFrameNumber ? wildcardText : intToText(frame, token, number));
    });
    // A name that lacks a piece could be that of another file.
    if (name.view().size() != wholeLength) name.truncate(0);
    return name;
}

bool hasFrameToken(const char* pattern) {
    bool found = false;
    if (pattern)
        scanPattern(
            pattern, [](std::string_view) {}, [&](const FrameToken&) { found = true; });
    return found;
}

std::optional<FrameDigits> findFrameDigits(const char* name) {
    const std::string_view stem = stemOf(name);
    const size_t last = stem.find_last_of(decimalDigits);
    if (last == npos) return {};
    const size_t before = stem.find_last_not_of(decimalDigits, last);
    const size_t first = before == npos ? 0 : stem[before] == '-' ? before : before + 1;
    const size_t folderLength = folderOf(name).size();
    return FrameDigits{int(folderLength + first), int(folderLength + last)};
}

int getFrameNumber(const char* name) {
    const std::optional<FrameDigits> digits = findFrameDigits(name);
    return digits ? parseFrameNumber({name + digits->start, name + digits->end + 1}) : noFrameNumber;
}

int matchFrameNumber(const char* name, const char* wildcardPattern) {
    return matchStem(stemOf(name), stemOf(wildcardPattern), noFrameNumber);
}

ZorString getFileExtension(const char* path) {
    const std::string_view whole = path ? path : "";
    const size_t dot = whole.rfind('.');
    ZorString extension(dot == npos ? "" : whole.substr(dot + 1));
    extension.toLower();
    return extension;
}
