// The texts that users type: channel mappings and frame patterns. An input is a frame number, a line end
// and such a text.
#include "cache/io/channel_remap.h"
#include "cache/io/grid_mappings.h"
#include "foundation/zorutils/frame_file_name.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

ZORUtils::ZorString reformatted(const char* text) {
    CacheIO::GridMappings mappings;
    require(CacheIO::parseMappings(text, mappings));
    return CacheIO::formatMappings(mappings);
}

// Formatting may change a text once, but its own output must parse again and come out the same.
// Parsing has to succeed whatever the text, and each entry of the remap table must be the index of
// a stored channel.
void readAsMappings(const char* text) {
    const ZORUtils::ZorString once = reformatted(text);
    require(reformatted(once.ptr()) == once);

    ChannelRemap remap{};
    parseChannelRemap(text, remap);
    require(std::ranges::all_of(
        remap, [](int stored) { return stored >= 0 && stored < GridChannels::storedCount; }));
}

void readAsPattern(const char* pattern, int frame) {
    const ZORUtils::ZorString name = makeFrameFileName(pattern, frame);
    const ZORUtils::ZorString wildcard = makeFrameFileName(pattern, noFrameNumber, "*");
    require(hasFrameToken(pattern) || (name == pattern && wildcard == pattern));

    // Both ends are inclusive, so `end` itself must lie inside the name.
    if (const std::optional<FrameDigits> digits = findFrameDigits(name.ptr()))
        require(digits->start >= 0 && digits->start <= digits->end && digits->end < name.length());
    else
        require(getFrameNumber(name.ptr()) == noFrameNumber);
    // The answers are dropped, as these two calls only have to return for whatever texts they get.
    matchFrameNumber(name.ptr(), wildcard.ptr());
    matchFrameNumber(wildcard.ptr(), pattern);
    require(getFileExtension(pattern).find('.') == ZORUtils::ZorString::notFound);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(data, data + size);
    // Reading stops at the first character that is no digit, so "12\nabc" gives frame 12 and the
    // text "abc". Without a line end the whole input serves as both.
    const auto frame = static_cast<int>(std::strtoll(input.c_str(), nullptr, 10));
    const size_t lineEnd = input.find('\n');
    const std::string text = lineEnd == std::string::npos ? input : input.substr(lineEnd + 1);
    readAsMappings(text.c_str());
    readAsPattern(text.c_str(), frame);
    return 0;
}
