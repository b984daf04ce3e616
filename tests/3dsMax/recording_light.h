/*
 * Stands in for the host's fire light, so that a test can read back what a light was given. One
 * class object owns a single light and a single source pointer, and the light objects it creates
 * only refer back to it, so it must outlive them.
 */
#pragma once

#include "platform/host/class_desc.h"
#include "platform/simulator/fire_light_object.h"

namespace test {

/// Keeps what it is given.
struct RecordingLight : FireLightDesc {
    RecordingLight() : FireLightDesc(nullptr) {}
    bool Illuminate(ShadeContext&, const Point3&, Color&, Point3&, float&, float&) override { return false; }
    void turnDark() override { dark = true; }
    // Keeps the count of the samples, not the samples, since a span owns nothing and may dangle
    // after the call. A fill also undoes an earlier turnDark.
    bool fill(std::span<const FireLightProps> samples, const FireLightSettings& given) override {
        dark = false;
        sampleCount = samples.size();
        settings = given;
        return true;
    }
    bool hasSelfShadows() const override { return settings.selfShadow != 0; }

    bool dark = false;
    size_t sampleCount = 0;
    FireLightSettings settings{};
};

/// The host's class of fire-light objects, all of which have its one light.
struct RecordingLightClass : ClassDesc2 {
    struct LightObject : FireLightObject {
        explicit LightObject(RecordingLightClass& owner) : owner(owner) {}
        void setSource(VolumeShader* source) override { owner.source = source; }
        FireLightDesc* getLight() override { return &owner.light; }
        RecordingLightClass& owner;
    };

    ClassId ClassID() const override { return FireLightObject::classId; }
    SuperClassId superClassId() const override { return SuperClassId::light; }
    Animatable* create() override { return new LightObject(*this); }
    void* moduleInstance() const override { return nullptr; }

    RecordingLight light;
    VolumeShader* source = nullptr;
};

} // namespace test
