#pragma once

#include "platform/host/class_desc.h"
#include "platform/simulator/fire_light_object.h"
#include "standin/simulator/render_library.h"

namespace standin {

/// The light object that the library adds to the scene for a fire.
class FireLight final : public FireLightObject {
public:
    /// The entry in the host's class directory.
    class Description final : public ClassDesc2 {
    public:
        ClassId ClassID() const override { return classId; }
        SuperClassId superClassId() const override { return SuperClassId::light; }
        Animatable* create() override { return new FireLight; }
        void* moduleInstance() const override { return nullptr; }
    };

    void setSource(VolumeShader* fire) override { source = fire; }
    FireLightDesc* getLight() override { return light.get(); }

    /// Has the library make the light for this object's node. Null when memory runs out.
    FireLightDesc* createLight(const RenderLibrary& library, INode& node) {
        light.reset(library.createFireLightsBaseRuxoMax(&node, source));
        return light.get();
    }

private:
    struct Deleter {
        void operator()(LightDesc* doomed) const { doomed->DeleteThis(); }
    };

    VolumeShader* source = nullptr;
    std::unique_ptr<FireLightDesc, Deleter> light;
};

} // namespace standin
