#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <array>
#include <cstddef>

namespace RuxUtils {

/// The type of a render channel. Those up to 11 are fields of every `RenderChannelValues`.
enum class ChannelId : int32_t {
    color = 1,
    alpha = 2,
    transparency = 3,
    background = 4,
    depth = 5,
    renderId = 6,
    normal = 7,
    alphaTransparency = 8,
    coverage = 10,
    atmosphere = 11,

    diffuse = 101,
    selfIllumination = 104,
    shadow = 105,
    lighting = 107,
    gi = 108,
    rawGI = 110,
    rawLighting = 111,
    rawShadow = 112,
    velocity = 113,
    objectColor = 115,
    totalLighting = 129,
    rawTotalLighting = 130,
    lightSelect = 163,
};

/// How one set of channel values is added to another.
enum class AccumulateMode : int32_t {
    /// Another sample of the same pixel.
    weightedSum = 0,
    /// A layer that lies behind; the first one also gives depth, normal, id and coverage.
    behind = 1,
};

/// The arithmetic of one extra channel, on values of a type that only it knows.
class RenderChannelHandler {
public:
    virtual void selectLayer(void* value, uint32_t layer) const = 0;
    virtual void set(void* value, const void* source) const = 0;
    virtual void accumulate(void* value, const void* source, const Color& weight, bool firstSampleTaken,
                            AccumulateMode mode) const = 0;
    virtual void scale(void* value, const Color& factor, AccumulateMode mode) const = 0;

protected:
    ~RenderChannelHandler() = default;
};

struct RenderChannelDescriptor {
    enum class Flag : int32_t {
        /// The value is a colour, which is accumulated without asking the handler.
        plainColor = 0x2000,
        notAccumulated = 0x4000,
    };

    ChannelId id;
    const RenderChannelHandler* handler;
    /// Where the value lies in a set's buffer, in bytes.
    int32_t offset;
    Flags<Flag> flags;
    std::byte reserved[32] = {};
};
static_assert(sizeof(RenderChannelDescriptor) == 56);

/// The extra channels of a render. The renderer owns it, and all sets share it.
struct RenderChannelLayout {
    struct Link {
        int32_t descriptor;
        const Link* next;
    };
    static constexpr int32_t lastListedId = 192;
    static constexpr uint32_t storedLayers = 3;

    int32_t count = 0;
    const RenderChannelDescriptor* descriptors = nullptr;
    /// Whether accumulating and scaling must visit the extra channels.
    bool visitsExtraChannels = false;
    /// Entry 0 lists every extra channel, entry k those with id k.
    std::array<const Link*, lastListedId + 1> channelsById{};
    /// What a buffer holds when it has just been set to each of the first layers.
    std::array<const std::byte*, storedLayers> layerImages{};
    int32_t bufferSize = 0;
};

/// One sample's values of all render channels. A set belongs to one context, and so to one thread.
/// The renderer makes the sets; the operations are the plug-in's own.
struct RenderChannelValues {
    /// Bit 0: depth, normal, id and coverage have been taken. Bits 1 and 2: 2 * layer + 2 while the buffer
    /// is known to hold that layer's image.
    uint32_t flags = 0;
    const RenderChannelLayout* layout = nullptr;

    Color color{}, alpha{}, background{}, transparency{}, alphaTransparency{};
    int32_t renderId = -1;
    Vector normal{};
    float depth = 0.0f;
    float coverage = 0.0f;
    Color atmosphere{};
    /// The extra channels.
    std::byte* buffer = nullptr;

    /// Empties the set: layer 0 for a sum of samples, any other for a fully transparent layer.
    void selectLayer(uint32_t layer);
    void accumulate(const RenderChannelValues& source, const Color& weight, AccumulateMode mode);
    void scale(const Color& factor, AccumulateMode mode);
    /// Sets the extra channel of that descriptor; an index outside the layout is ignored.
    void setChannel(int32_t index, const void* value);
    /// Sets every channel of that type.
    void setChannelById(ChannelId id, const void* value);
};

} // namespace RuxUtils
