#pragma once

#include "foundation/ruxutils/alloc_buffer.h"
#include "foundation/zorutils/log.h"
#include "platform/simulator/cache_access.h"
#include "platform/simulator/simulator_record.h"
#include "standin/simulator/named_parameters.h"
#include "volume/volume_sample.h"

#include <functional>

namespace standin {

/// One simulator of the main plug-in. A node shows it by having `object` as its object.
class Simulator : public NamedParameters<SimulatorRecord> {
public:
    /// A ramp's entry for a place from 0 to 1 in its channel's range.
    template <typename T>
    using Ramp = std::function<T(float)>;

    class HostObject final : public SimulatorObject, public SimulatorCacheAccess, public SimulatorMarker {
    public:
        explicit HostObject(Simulator& record) : record(record) {}

        SuperClassId superClassId() const override { return SuperClassId::geometry; }
        void* GetInterface(uint64_t id) override {
            if (id == SimulatorRecord::interfaceId) return static_cast<SimulatorRecord*>(&record);
            if (id == SimulatorMarker::interfaceId) return static_cast<SimulatorMarker*>(this);
            return id == SimulatorCacheAccess::interfaceId ? static_cast<SimulatorCacheAccess*>(this)
                                                           : nullptr;
        }

        Ticks getCacheTime(double sceneTime, Client, float*, int32_t*) override {
            return saturateToInt(sceneTime + record.cacheLead);
        }
        void getCachePath(ZorString& out, Client) override {
            out = record.cachePath.c_str();
            if (out.view() != record.cachePath) logMessage("[ERROR] Not enough memory for the cache path\n");
        }
        bool hasTimeMapping(Client client) override { return client == Client::renderer; }

    private:
        Simulator& record;
    };

    /// Nothing shows until "earg" or "darg" names a source.
    Simulator() {
        hostObject = &object;
        values = {{"rendstep", 50.0}, {"rendshadstep", 200.0}, {"skiptransp", 1.0}, {"smoketransp", 0.9},
                  {"sampler", 1.0},   {"gridreduct", 100.0},   {"play_speed", 1.0}, {"mbmult", 1.0},
                  {"radmult", 1.0},   {"shad_strength", 1.0},  {"difmul", 1.0}};
        set({{"brdfscatter", 0.25}, {"brdfscatternogi", 0.25}, {"transfext", 1.0}, {"transfown", 1.0}});
    }
    ~Simulator() override { dropRamps(); }

    /// Has the ramps built anew by the next preparation.
    void dropRamps() {
        RuxUtils::heapFree(std::exchange(emissionSource, nullptr));
        RuxUtils::heapFree(std::exchange(emissionSource2, nullptr));
        RuxUtils::heapFree(std::exchange(colorSource, nullptr));
        RuxUtils::heapFree(std::exchange(opacitySource, nullptr));
    }

    float getFrameScale(ZorvaneFrameData*) override {
        if (whenPreparing) whenPreparing();
        return frameScale;
    }
    void frameLoaded() override { ++frameChanges; }
    void buildEmissionSource(double) override {
        tabulate(emissionSource, emissionRamp);
        tabulate(emissionSource2, fireExtinctionRamp);
    }
    void buildColorSource(double) override { tabulate(colorSource, diffuseRamp); }
    void buildOpacitySource(double) override { tabulate(opacitySource, extinctionRamp); }

    int referenceCount() const override { return 1; }
    ReferenceTarget* GetReference(int) override { return cutterTree; }
    void SetReference(int, ReferenceTarget* target) override { cutterTree = target; }

    HostObject object{*this};
    std::string cachePath;
    /// How far ahead of the scene the particle operators see the cache.
    Ticks cacheLead = 0;
    float frameScale = 1.0f;
    Ramp<Color> emissionRamp = [](float) { return Color(1.0f); };
    Ramp<Color> diffuseRamp = [](float) { return Color(0.5f); };
    /// These two give the logarithm of one cell's transparency.
    Ramp<float> fireExtinctionRamp = [](float place) { return -place; };
    Ramp<float> extinctionRamp = [](float place) { return -place; };
    int frameChanges = 0;
    /// Called while the library prepares a shader: after it is listed, and before any of its passes.
    std::function<void()> whenPreparing;

private:
    /// Leaves `table` null when memory runs out.
    template <typename T>
    static void tabulate(T*& table, const Ramp<T>& ramp) {
        if (!table) table = RuxUtils::allocBuffer<T>(rampSize);
        if (!table) logMessage("[ERROR] Not enough memory for a ramp\n");
        for (int index = 0; table && index < rampSize; ++index)
            table[index] = ramp(static_cast<float>(index) / rampSize);
    }

    ReferenceTarget* cutterTree = nullptr;
};

} // namespace standin
