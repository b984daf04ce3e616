// The functions that plug-ins import from the renderer's core library.
#include "platform/renderer/core.h"
#include "platform/renderer/light.h"
#include "standin/renderer/renderer.h"

#include <filesystem>

namespace standin {

namespace {

// Finds an asset that is not at its given path by looking for its bare file name in the asset
// folders. The first folder that has it wins, so the order of `assetFolders()` matters.
class FolderSearch final : public RuxUtils::AssetManager {
public:
    RuxoStringRef resolve(const RuxoStringRef& path) override {
        if (path.empty() || assetFolders().empty() || exists(path.text())) return path;
        const std::string_view text = path.text();
        // Both kinds of slash count, so `C:\maps\wood.png` gives `wood.png` on any platform.
        // Without a slash, `npos + 1` wraps to 0 and the whole text is kept.
        const std::string name(text.substr(text.find_last_of("/\\") + 1));
        for (const std::string& folder : assetFolders()) {
            const std::string candidate = folder + '/' + name;
            if (exists(candidate)) return RuxoStringRef(candidate.c_str());
        }
        return path;
    }

private:
    static bool exists(const std::string& path) {
        // With an error code the check does not throw; a path that cannot be examined counts as
        // absent.
        std::error_code ignored;
        return std::filesystem::exists(path, ignored);
    }
};

} // namespace

std::vector<std::string>& assetFolders() {
    static std::vector<std::string> folders;
    return folders;
}

} // namespace standin

namespace RuxUtils {

AssetManager& getRuxoAssetManager() {
    static standin::FolderSearch manager;
    return manager;
}

bool isProductionIPR(const SequenceData& sequence) {
    return sequence.settings.isInteractiveProduction;
}

const RenderThreadData* getThreadData(const RuxoContext& context) {
    return context.thread;
}

// This renderer filters no textures, so its rays have no footprint.
void setReflectDerivs(const RuxoContext&, RuxoContext&, const Vector&, int32_t, float) {}

Color getTransparencyByDefault(BRDFSampler& brdf, const RuxoContext& context) {
    return brdf.getTransparency(context);
}

void traceForwardByDefault(BRDFSampler& brdf, RuxoContext& context) {
    ShadeResult& result = context.result;
    result.color += brdf.getEmission(context);
    // Emission is added to the colour already there, while the transparencies and the alpha
    // replace what the result held.
    result.transparency = result.alphaTransparency = brdf.getTransparency(context);
    result.alpha = brdf.getOpacity(context);
}

Color evalLightSamplerByDefault(LightSampler& sampler, RuxoContext& context, BRDFSampler& brdf, float x) {
    int32_t lightIndex = -1;
    Flags<LightSamplingFlag> flags;
    const ChildContext shadow(sampler.prepare(context, &brdf, lightIndex, flags));
    if (!shadow) return {};
    // Cleared first, since the trace below is skipped when `choose` returns no positive value, and
    // `fill` reads the same context either way.
    shadow->occlusion = {};
    if (sampler.choose(context, shadow->ray, x) > 0.0f) context.sequence->rayServer->trace(*shadow);

    LightEvaluation sample;
    sampler.fill(*shadow, sample);
    // An invalid sample ends here with an empty colour, before the BRDF is evaluated.
    if (!sample.isValid) return {};
    return brdf.eval(context, sample.direction, sample.light, sample.unshadowedLight, largeFloat,
                     allLightComponents);
}

} // namespace RuxUtils
