#include "cache/io/grid_mappings.h"

#include "foundation/ruxutils/math/scalar.h"

#include <cstdlib>
#include <string_view>

using ZORUtils::ZorString;

namespace CacheIO {
namespace {

/// Cuts the text up to `separator` off the front of `rest`, and the separator too if there is one.
std::string_view takeField(std::string_view& rest, char separator) {
    const std::string_view field = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(field.size() + 1, rest.size()));
    return field;
}

/// Like `atoi`, but a number that is too large stays out of the channels' range.
GridChannels::Enum readChannelId(const char* text) {
    const auto id = static_cast<double>(std::strtoll(text, nullptr, 10));
    return static_cast<GridChannels::Enum>(RuxUtils::saturateToInt(id));
}

void appendPair(ZorString& text, int channel, const char* name) {
    text += ZorString::format("%d,%s;", channel, name);
}

} // namespace

bool parseMappings(const char* text, GridMappings& out) {
    for (std::string_view rest = text ? text : ""; !rest.empty();) {
        const GridChannels::Enum channel = readChannelId(takeField(rest, ',').data());
        const std::string_view name = takeField(rest, ';');
        if (!out.append({ZorString(name), channel}) || out.last().name.view() != name) {
            out.clear();
            return false;
        }
    }
    return true;
}

ZorString formatMappings(std::span<const GridMapping> mappings) {
    ZorString text;
    for (const GridMapping& mapping : mappings) appendPair(text, mapping.channel, mapping.name.ptr());
    return text;
}

ZorString defaultMappings() {
    ZorString text;
    for (int channel = 0; channel < GridChannels::storedCount; ++channel) {
        const char* name = GridChannels::importName(channel);
        if (*name && channel != GridChannels::ChSpeed) appendPair(text, channel, name);
    }
    return text;
}

} // namespace CacheIO
