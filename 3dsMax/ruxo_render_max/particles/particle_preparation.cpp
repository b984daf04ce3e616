/*
 * Readies a particle shader for a frame by dropping what the last one left and copying the
 * record's settings into it. prepareRenderData stores the prepared time that buildPerFrameData
 * later builds for, so it has to come first. Both take the build lock defined here, which all
 * particle shaders share. Mesh references and logging take the shared scene lock inside it, as
 * does the placing of meshes during a build; code that took the two in the other order could
 * deadlock.
 */
#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "3dsMax/ruxo_render_max/parameter_log.h"
#include "3dsMax/ruxo_render_max/particles/particle_frame.h"
#include "3dsMax/ruxo_render_max/particles/particle_shader_max.h"
#include "3dsMax/ruxo_render_max/prepare/texture_maps.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/simulator/simulator_record.h"
#include "render/particles/shading/particle_call.h"

#include <cmath>

namespace {

/// The values of "subgroup".
enum class Subgroup : int32_t { all = 0, underWater = 1, aboveWater = 2, small = 3, large = 4 };

// One row for each texture slot: the setting that switches it on, the setting that holds the map,
// the slot it fills and the flag that says it is filled.
struct MapSetting {
    const char* switchName;
    const char* name;
    TextureMap map;
    ParticleFlag flag;
};

constexpr MapSetting mapSettings[] = {
    {"usereflmap", "reflmap", ParticleMap::reflection, ParticleFlag::reflectionMap},
    {"useenvmap", "envmap", ParticleMap::environment, ParticleFlag::environmentMap},
    {"usecolormap", "colormap", ParticleMap::color, ParticleFlag::colorMap},
};

// With the switch off, the reference is not touched. Otherwise the mesh tree is found or made and
// put in place under a single hold of the scene lock.
void referToMesh(ParticleShaderRecord& record, const char* switchName, const char* nodeName, int reference) {
    if (!record.isOn(switchName)) return;
    const RuxUtils::CriticalSectionLock lock(sharedSceneLock());
    record.ReplaceReference(reference, MeshTreeMax::getOrCreate(record.getNode(nodeName), true));
}

/// The index of a wall between equal media: it neither bends nor reflects.
constexpr float noRefraction = 1.0f;

/// The Fresnel law divides by the index and by its reciprocal, so only a positive normal number keeps
/// the walls' opacity and colour finite. Any other value is logged once here and read as no refraction.
float readRefractiveIndex(ParameterAccessor& settings, Ticks time, const INode* node) {
    const float index = settings.getFloat("ri", time);
    // The first test turns away zero, NaN, infinity and denormals, and the second negative
    // numbers: 1.33 is kept, while 0, 1e-40 and -1.5 all become 1.
    if (std::isnormal(index) && index > 0.0f) return index;
    logMessage(
        "[WARNING] %s: \"ri\" %g cannot be used as a refractive index; the particles will not refract.\n",
        nodeNameOf(node).ptr(), index);
    return noRefraction;
}

void copyParticleSettings(ParticleShaderCommon& core, ParameterAccessor& settings, Ticks time,
                          const INode* node) {
    core.bounces = settings.getInt("bounces", time);
    core.minw = settings.getFloat("minw", time);
    core.ri = readRefractiveIndex(settings, time, node);
    core.mode = ParticleMode{settings.getInt("mode")};
    core.hlwidth = settings.getFloat("hlwidth", time);
    core.hlmult = settings.getFloat("hlmult", time);
    core.sphereTree.anyHit = core.mode == ParticleMode::spheres;

    // Small, large and under water each set one flag, and the value 0 sets none by itself. Bubble
    // mode drops particles inside the liquid whatever the subgroup is.
    const Subgroup group{settings.getInt("subgroup")};
    core.flags.set(ParticleFlag::keepSmall, group == Subgroup::small);
    core.flags.set(ParticleFlag::keepLarge, group == Subgroup::large);
    core.flags.set(ParticleFlag::dropOutsideLiquid, group == Subgroup::underWater);
    core.flags.set(ParticleFlag::dropInsideLiquid,
                   group == Subgroup::aboveWater || core.mode == ParticleMode::bubbles);
}

void copyVolumeSettings(VolumeShader& shader, ParameterAccessor& settings, Ticks time) {
    Flags<ShaderFlag>& flags = shader.flags;
    flags.set({ShaderFlag::identityTransforms, ShaderFlag::stochasticBounces});
    // Particles are atmospheric unless both conditions for geometry hold: under another renderer
    // "geommode" has no effect.
    flags.set(ShaderFlag::atmospheric, !(RuxUtils::isRuxoCurrentRenderer() && settings.isOn("geommode")));
    flags.set(ShaderFlag::invertCutter, settings.isLowBitOn("invgizmo", time));
    flags.set(ShaderFlag::noLiquidShadows, settings.isOn("nolqshadows", time));
    flags.set(ShaderFlag::lightCache, settings.isOn("lightcache", time));

    VolumeShaderParams& params = shader.params;
    params.subRed = settings.getFloat("subred", time);
    params.simpleColor = toColor(settings.getPoint3("color"));
    params.noScatter = Scattering{settings.getInt("scattering", time)};
    params.difMul = settings.getFloat("difmul", time);
    params.brdfScatter = params.brdfScatterNoGI = 1.0f;
    // setupShutter can raise this but does not lower it, so each preparation has to clear it.
    params.velocityChannel = false;
}

void bindMaps(ParticleShaderRuxoMax& shader, ParameterAccessor& settings, Ticks time) {
    for (const MapSetting& entry : mapSettings) {
        // A map that is switched off is stored as null and its flag is cleared, so the slot and
        // the flag agree even if the record still holds a map.
        Texmap* map = settings.isOn(entry.switchName) ? settings.getTexmap(entry.name) : nullptr;
        shader.getRenderData().textures[entry.map] = map;
        shader.core().flags.set(entry.flag, map != nullptr);
        prepareTexmap(map, time);
    }
}

void linkLiquid(ParticleShaderRuxoMax& shader, ParticleShaderRecord& record, Ticks time) {
    if (record.isOn("useliquid", time)) {
        logMessage("set liquid\n");
        INode* node = record.getNode("liquid");
        if (SimulatorRecord* simulator = findSimulatorRecord(node))
            shader.liquidShader = record.getLiquidShader(node, simulator, time, shader.liquidFrame);
    }
    // Reads the atmospheric flag, so copyVolumeSettings has to run before this. If no simulator is
    // found for the node, liquidShader stays null and the flag is cleared.
    shader.flags.set(ShaderFlag::scaleTransmittance,
                     shader.liquidShader && shader.flags.has(ShaderFlag::atmospheric));
}

RuxUtils::CriticalSection buildLock;

} // namespace

RuxUtils::CriticalSection& particleBuildLock() {
    return buildLock;
}

void prepareRenderData(ParticleShaderRecord& record, Ticks time) {
    const RuxUtils::CriticalSectionLock lock(particleBuildLock());
    ParticleShaderRuxoMax* shader = ParticleShaderRuxoMax::of(record);
    if (!shader) return;
    // The old frame is released and the liquid unlinked before the node is checked, so a shader
    // without a node is left empty rather than with its last frame.
    shader->release();
    shader->unlinkLiquid();
    shader->core().flags = {};
    ParticleShaderRenderData& data = shader->getRenderData();
    if (!data.node) return;

    referToMesh(record, "usegizmo", "gizmo", ParticleShaderRecord::cutterReference);
    referToMesh(record, "useglass", "glass", ParticleShaderRecord::glassReference);
    logMessage("#prepareRenderData of %x %s\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&record)),
               nodeNameOf(data.node).ptr());
    logNodeParameters(record, data.node, time);
    data.textures = {};
    data.preparedTime = time;

    // Without particle systems the settings and maps are left alone, since the build will find
    // nothing to collect. The node's GI properties are applied all the same.
    if (record.getCount("part_systems") > 0) {
        copyParticleSettings(*shader, record, time, data.node);
        copyVolumeSettings(*shader, record, time);
        bindMaps(*shader, record, time);
        linkLiquid(*shader, record, time);
    }
    shader->applyGIProperties(data.node);
}
