#pragma once

#include "platform/host/object.h"
#include "platform/simulator/fire_light_desc.h"

class VolumeShader;

/// The main plug-in's light object through which a fire lights the scene. The render library creates it
/// through the host, and the scene owns it.
class FireLightObject : public Object {
public:
    static constexpr ClassId classId{0x127a6e1b, 0x12c0c0a};

    ClassId ClassID() const final { return classId; }
    SuperClassId superClassId() const final { return SuperClassId::light; }

    /// The volume whose fire this is. The object hands it to `createFireLightsBaseRuxoMax`.
    virtual void setSource(VolumeShader* source) = 0;
    /// What that export returned, or null before it has been called.
    virtual FireLightDesc* getLight() = 0;
};
