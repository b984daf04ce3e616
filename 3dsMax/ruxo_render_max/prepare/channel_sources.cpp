/*
 * Works out where a volume shader's emission, diffuse colour, opacity and surface come from: a
 * grid channel, a texture map or a fixed choice such as the colour channels. One entry point
 * stores in the record the value range of a ramp's channel; the other turns those ranges into
 * remaps, so the ranges must be stored first. The second works in a fixed order of source flags,
 * ramp pointers, remaps, sample mask and channel bindings, where later steps read what earlier
 * ones wrote to the shader.
 */
#include "3dsMax/ruxo_render_max/prepare/channel_sources.h"

#include "cache/frame/frame_data.h"
#include "volume/volume_shader.h"

namespace {

// "earg", "darg", "targ" and "sarg" each name a grid channel, except for these values.
constexpr int32_t noSource = 0;
constexpr int32_t fromMap = 4;
// The number 5 means colour channels for emission but a plain colour for diffuse, so these
// constants cannot stand in for one another.
constexpr int32_t emissionFromColorChannels = 5;
constexpr int32_t diffuseFromSimpleColor = 5;
constexpr int32_t diffuseFromColorChannels = 6;
constexpr int32_t surfaceFromMap = 0;

/// "mod_et".
enum class FireOpacityMap : int32_t { unused = 0, multiplies = 1, replaces = 2 };

struct Sources {
    explicit Sources(ParameterAccessor& simulator)
        : emission(simulator.getInt("earg")), diffuse(simulator.getInt("darg")),
          opacity(simulator.getInt("targ")), surface(simulator.getInt("sarg")) {}

    /// The grid channel that feeds a ramp, or `ChNone`.
    int32_t channelOf(RampSource source) const {
        switch (source) {
        case RampSource::emission:
            return emission == fromMap || emission == emissionFromColorChannels ? GridChannels::ChNone
                                                                                : emission;
        case RampSource::diffuse:
            return diffuse == fromMap || !diffuseUsesRamp() ? GridChannels::ChNone : diffuse;
        case RampSource::opacity: return opacity == fromMap ? GridChannels::ChNone : opacityChannel();
        }
        return GridChannels::ChNone;
    }
    bool diffuseUsesRamp() const {
        return diffuse != diffuseFromSimpleColor && diffuse != diffuseFromColorChannels;
    }
    // Opacity without a source falls back to the smoke channel, which then gets no ramp and a
    // default remap.
    int32_t opacityChannel() const { return opacity == noSource ? GridChannels::ChSmoke : opacity; }

    int32_t emission, diffuse, opacity, surface;
};

void setSourceFlags(VolumeShader& shader, ParameterAccessor& simulator, const Sources& sources) {
    const auto fireOpacityMap = static_cast<FireOpacityMap>(simulator.getInt("mod_et"));
    // A flag is raised only when the map exists, so code that sees a from-map or times-map flag
    // may rely on the texture. Unwanted flags are written as false, which clears what an earlier
    // call left.
    const auto setIfMapped = [&](ShaderFlag flag, TextureMap map, bool wanted) {
        shader.flags.set(flag, wanted && shader.hasTexture(map));
    };
    setIfMapped(ShaderFlag::emissionFromMap, TextureMap::emission, sources.emission == fromMap);
    setIfMapped(ShaderFlag::fireOpacityFromMap, TextureMap::fireOpacity,
                fireOpacityMap == FireOpacityMap::replaces);
    setIfMapped(ShaderFlag::diffuseFromMap, TextureMap::diffuse, sources.diffuse == fromMap);
    setIfMapped(ShaderFlag::opacityFromMap, TextureMap::opacity, sources.opacity == fromMap);
    setIfMapped(ShaderFlag::surfaceFromMap, TextureMap::surface, sources.surface == surfaceFromMap);
    setIfMapped(ShaderFlag::emissionTimesMap, TextureMap::emission, simulator.isOn("mod_e"));
    setIfMapped(ShaderFlag::fireOpacityTimesMap, TextureMap::fireOpacity,
                fireOpacityMap == FireOpacityMap::multiplies);
    setIfMapped(ShaderFlag::diffuseTimesMap, TextureMap::diffuse, simulator.isOn("mod_d"));
    setIfMapped(ShaderFlag::opacityTimesMap, TextureMap::opacity, simulator.isOn("mod_t"));

    // Grid sources count as available without a look at the frame: a setting of 1 passes, 4 passes
    // only with its map, 0 never does.
    const auto isAvailable = [&](int32_t source, TextureMap map) {
        return source != noSource && (source != fromMap || shader.hasTexture(map));
    };
    // When the fire has its own opacity and a map is to replace it but is not set, nothing can
    // give that opacity, so emission is switched off as a whole.
    const bool lacksFireOpacity = shader.params.fireOpacityMode == FireOpacityMode::own &&
                                  fireOpacityMap == FireOpacityMap::replaces &&
                                  !shader.hasTexture(TextureMap::fireOpacity);
    shader.flags.set(ShaderFlag::emission,
                     isAvailable(sources.emission, TextureMap::emission) && !lacksFireOpacity);
    shader.flags.set(ShaderFlag::diffuse, isAvailable(sources.diffuse, TextureMap::diffuse));
}

void pointAtRamps(VolumeShader& shader, const RenderSources& ramps, const Sources& sources) {
    const bool emissionRamps = sources.emission != emissionFromColorChannels;
    // Reads a flag that `setSourceFlags` sets, so it must run after it. A diffuse map that is
    // missing leaves the ramp in place, but the diffuse flag is then off.
    const bool diffuseRamp = sources.diffuseUsesRamp() && !shader.flags.has(ShaderFlag::diffuseFromMap);
    shader.emissionColorTable = emissionRamps ? ramps.emissionSource : nullptr;
    shader.emissionExtinctionTable = emissionRamps ? ramps.emissionSource2 : nullptr;
    shader.diffuseColorTable = diffuseRamp ? ramps.colorSource : nullptr;
    shader.opacityExtinctionTable = sources.opacity != noSource ? ramps.opacitySource : nullptr;
}

void setRemaps(VolumeShader& shader, SimulatorRecord& simulator, const Sources& sources, Ticks time) {
    const auto ontoRamp = [&](RampSource source) {
        const auto [lower, range] = simulator.channelRanges[source];
        // Maps the channel's range onto 0 to 1 as offset plus scale times value: with lower 300
        // and range 1500, 1050 becomes -0.2 + 0.7 = 0.5. An empty range, as stored for a missing
        // channel, gets scale 0, which avoids the division.
        const float scale = range > 0.0f ? 1.0f / range : 0.0f;
        return ValueRemap{-scale * lower, scale};
    };
    shader.channelRemap[ChannelSlot::emission] = ontoRamp(RampSource::emission);
    shader.channelRemap[ChannelSlot::diffuse] = ontoRamp(RampSource::diffuse);
    shader.channelRemap[ChannelSlot::opacity] =
        sources.opacity == noSource ? ValueRemap{} : ontoRamp(RampSource::opacity);
    // Mirrored about the level, what lay below it counts as inside.
    const ValueRemap mirrored{2.0f * shader.params.surfLevel, -1.0f};
    // With a level of 0.3, a value of 0.1 becomes 0.6 - 0.1 = 0.5 and so lands above the level.
    shader.channelRemap[ChannelSlot::surface] = simulator.isOn("solidbelow", time) ? mirrored : ValueRemap{};
}

SampleMask slotsThatGiveColor(const VolumeShader& shader, const Sources& sources) {
    const Flags<ShaderFlag> flags = shader.flags;
    const bool fireIsAllMaps = flags.hasAll({ShaderFlag::emissionFromMap, ShaderFlag::fireOpacityFromMap});
    const bool anyMap = flags.hasAny({ShaderFlag::emissionFromMap, ShaderFlag::fireOpacityFromMap,
                                      ShaderFlag::diffuseFromMap, ShaderFlag::opacityFromMap});
    SampleMask mask;
    // Only when maps give both the colour and the opacity of the fire is the emission sample
    // needless; one map alone keeps it.
    mask.set(SampleFlag::emission, flags.has(ShaderFlag::emission) && !fireIsAllMaps);
    mask.set(SampleFlag::diffuse, flags.has(ShaderFlag::diffuse) && shader.diffuseColorTable);
    mask.set(SampleFlag::colors, anyMap || sources.diffuse == diffuseFromColorChannels ||
                                     sources.emission == emissionFromColorChannels);
    return mask;
}

void bindChannels(VolumeShader& shader, ZorvaneFrameData& frame, const Sources& sources) {
    const auto bind = [&](ChannelSlot slot, int channel) {
        shader.setChannel(&frame, slot, frame.getChannel(channel));
    };
    const SampleMask used = shader.params.channelMask;
    if (!shader.flags.has(ShaderFlag::isosurface)) {
        // The mask does not imply a ramp for emission, as it does for diffuse: emission from the
        // colour channels has none.
        if (used.has(SampleFlag::emission) && shader.emissionColorTable)
            bind(ChannelSlot::emission, sources.emission);
        if (used.has(SampleFlag::diffuse)) bind(ChannelSlot::diffuse, sources.diffuse);
        if (!shader.flags.has(ShaderFlag::opacityFromMap))
            bind(ChannelSlot::opacity, sources.opacityChannel());
    }
    if (!shader.flags.has(ShaderFlag::surfaceFromMap)) bind(ChannelSlot::surface, sources.surface);
    bind(ChannelSlot::textureU, GridChannels::ChTexU);
    bind(ChannelSlot::textureV, GridChannels::ChTexV);
    bind(ChannelSlot::textureW, GridChannels::ChTexW);
    if (used.has(SampleFlag::colors)) {
        bind(ChannelSlot::red, GridChannels::ChRed);
        bind(ChannelSlot::green, GridChannels::ChGreen);
        bind(ChannelSlot::blue, GridChannels::ChBlue);
    }
}

} // namespace

void setChannelRange(SimulatorRecord& simulator, RampSource source, ZorvaneFrameData* frame, bool unitRange) {
    const int32_t channel = Sources(simulator).channelOf(source);
    ChannelRange& range = simulator.channelRanges[source];
    float found[2];
    if (unitRange || channel == GridChannels::ChNone) {
        range = {0.0f, 1.0f};
    } else if (frame && frame->getChannelRange(channel, found)) {
        range = {found[0], found[1]};
    } else {
        range = {0.0f, 0.0f};
    }
}

void connectChannelSources(VolumeShader& shader, SimulatorRecord& simulator, ZorvaneFrameData* frame,
                           Ticks time) {
    Sources sources(simulator);
    // Opacity from a map that is not set turns into no source, in this copy only and not in the
    // record. It has to happen before the calls below, which all take the corrected value.
    if (sources.opacity == fromMap && !shader.hasTexture(TextureMap::opacity)) sources.opacity = noSource;
    setSourceFlags(shader, simulator, sources);
    pointAtRamps(shader, simulator, sources);
    setRemaps(shader, simulator, sources, time);

    VolumeShaderParams& params = shader.params;
    const Point3 simple = simulator.getPoint3("simple_color", time);
    // Needs the ramp pointers set above. With a diffuse ramp, its first entry wins over the
    // setting.
    params.simpleColor =
        shader.diffuseColorTable ? shader.diffuseColorTable[0] : Color(simple.x, simple.y, simple.z);
    params.diffuseFromColorChannels = sources.diffuse == diffuseFromColorChannels;
    params.channelMask = slotsThatGiveColor(shader, sources);
    if (frame) bindChannels(shader, *frame, sources);
}
