/*
 * Turns mapping text into a table from each shown channel to the stored channel whose import name
 * the text gives it.
 */
#include "cache/io/channel_remap.h"

#include "cache/io/grid_mappings.h"

using namespace GridChannels;

namespace {

Enum channelNamed(const ZORUtils::ZorString& name) {
    for (int channel = 0; channel < storedCount; ++channel) {
        if (name == importName(channel)) return static_cast<Enum>(channel);
    }
    return ChNone;
}

} // namespace

bool parseChannelRemap(const char* mappingText, ChannelRemap& out) {
    CacheIO::GridMappings mappings;
    if (!CacheIO::parseMappings(mappingText, mappings) || mappings.empty()) return false;
    out.fill(ChNone);
    for (const CacheIO::GridMapping& mapping : mappings) {
        // When a channel is listed twice the last pair wins, and an unknown name there clears the
        // earlier choice.
        if (mapping.channel >= 0 && mapping.channel < storedCount)
            out[mapping.channel] = channelNamed(mapping.name);
    }
    return true;
}
