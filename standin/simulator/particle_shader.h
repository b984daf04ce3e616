#pragma once

#include "platform/simulator/particle_shader_interface.h"
#include "platform/simulator/particle_shader_record.h"
#include "standin/host/scene.h"
#include "standin/simulator/named_parameters.h"
#include "standin/simulator/render_library.h"

#include <functional>

namespace standin {

/// One particle shader of the main plug-in, with its node and the library's shader for it.
class ParticleShader final : public NamedParameters<ParticleShaderRecord> {
public:
    /// It starts in the point mode and as part of the atmosphere. Throws `std::bad_alloc` when the library
    /// has no memory for it.
    ParticleShader(const RenderLibrary& library, Scene& scene, std::u16string name);
    ~ParticleShader() override;

    /// Lists a node whose object is a `ParticleSource`.
    void addSystem(INode& system);
    /// Tells the shader what the library does not read by itself. To be called before each frame.
    void beginFrame();
    /// Around the frame's particles, in world space. Empty when none have been built.
    Box bounds() const;

    void* getReaderContext() override { return nullptr; }
    ParticleSystemReader* getParticleReader(INode* system) override;
    /// The liquid is there once a render has prepared the simulator's frame.
    VolumeShader* getLiquidShader(INode* liquid, SimulatorRecord* simulator, double time,
                                  ZorvaneFrameData*& frame) override;
    Vector getDisplacement(int32_t, const Vector& point, float, int32_t) override {
        return displacement(point);
    }

    int referenceCount() const override { return static_cast<int>(references.size()); }
    ReferenceTarget* GetReference(int index) override { return references.at(static_cast<size_t>(index)); }
    void SetReference(int index, ReferenceTarget* target) override;

    Node& node;
    /// Size multipliers for each whole age, used under "szmul_pa".
    std::vector<float> sizeByAge;
    /// Used while `displacementOn` is set.
    std::function<Vector(const Vector&)> displacement = [](const Vector&) { return Vector{}; };

private:
    const RenderLibrary& library;
    std::array<ReferenceTarget*, 3> references{};
};

} // namespace standin
