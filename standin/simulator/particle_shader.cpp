#include "standin/simulator/particle_shader.h"

#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "cache/frame/frame_data.h"
#include "render/particles/particle_core.h"
#include "standin/simulator/particle_group.h"

namespace standin {

ParticleShader::ParticleShader(const RenderLibrary& library, Scene& scene, std::u16string name)
    : node(scene.addNode(std::move(name), nullptr)), library(library) {
    values = {{"mode", 3.0},    {"color", Point3(1.0f)}, {"difmul", 1.0},      {"scattering", 1.0},
              {"ri", 1.33},     {"minw", 0.01},          {"hlwidth", 0.5},     {"hlmult", 1.0},
              {"szmul", 1.0},   {"szdist", 1.0},         {"cntmul", 1.0},      {"cntmul_inc_nbrs", 6.0},
              {"velmult", 1.0}, {"mbstep", 1.0},         {"mblimit", 1.0},     {"cntmul_inc_meth", 1.0},
              {"ptAlpha", 0.5}, {"ptSize", 1.0},         {"ptShadStren", 1.0}, {"fogres", 1.0},
              {"fogmult", 1.0}, {"fogmult_legacy", 1.0}};
    shader = library.createParticleShaderRuxoMax(&node, nullptr, this);
    if (!shader) throw std::bad_alloc();
}

ParticleShader::~ParticleShader() {
    deleteAllReferences();
    library.deleteParticleShaderRuxoMax(shader);
}

void ParticleShader::addSystem(INode& system) {
    ParameterValue& list = values.try_emplace("part_systems", std::vector<INode*>()).first->second;
    std::get<std::vector<INode*>>(list).push_back(&system);
}

void ParticleShader::beginFrame() {
    if (!isOn("useglass")) ReplaceReference(glassReference, nullptr);
    // Without the memory for the table the particles keep their size.
    (void)shader->getParticleShaderCommon().sizeByAgeTable.assign(sizeByAge);
}

Box ParticleShader::bounds() const {
    const VolumeShader& volume = *shader->getVolumeShader();
    if (!volume.flags.has(ShaderFlag::gridSetUp)) return Box::empty();
    return volume.gridToWorldOpen.transformBox(volume.gridBox);
}

ParticleSystemReader* ParticleShader::getParticleReader(INode* system) {
    auto* source = findInterface<ParticleSource>(baseObjectOf(system));
    return source ? source->newReader().release() : nullptr;
}

VolumeShader* ParticleShader::getLiquidShader(INode*, SimulatorRecord* simulator, double,
                                              ZorvaneFrameData*& frame) {
    if (simulator->shaders.empty() || !simulator->currentFrame()) return nullptr;
    frame = registerFrameData(simulator->currentFrame());
    // The test for being in the liquid decodes nothing itself.
    frame->getChannel(GridChannels::ChT);
    return simulator->shaders[0]->getVolumeShader();
}

void ParticleShader::SetReference(int index, ReferenceTarget* target) {
    references.at(static_cast<size_t>(index)) = target;
    auto* tree = static_cast<MeshTreeMax*>(target);
    if (index == cutterReference) shader->getVolumeShader()->cutterTree = tree;
    if (index == glassReference) shader->getParticleShaderCommon().glassMesh = tree;
}

} // namespace standin
