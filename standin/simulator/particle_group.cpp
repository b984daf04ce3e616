/*
 * Reads one particle system from a cache frame and gives its particles in world space, with times
 * measured in frames. `prepareCollection` comes first: it loads the frame, finds the system and
 * sets the transform and scales. The prepare calls then fetch channel pointers, which the getters
 * index by particle. They need a system that was found, and must be repeated after each
 * `prepareCollection`, which does not renew the pointers.
 */
#include "standin/simulator/particle_group.h"

#include "cache/frame/frame_data.h"
#include "platform/host/core.h"

namespace standin {
namespace {

/// Holds the cache frame from `prepareCollection` on, and unpacks only the channels that are asked for.
class CachedSystemReader final : public ParticleSystemReader {
public:
    explicit CachedSystemReader(const ParticleGroup& group) : group(group) {}

    void preparePositions(double) override { positions = system->getChannelData(ParticleChannels::position); }
    void prepareSizes(double) override { sizes = system->getChannelData(ParticleChannels::size); }
    void prepareVelocities(double) override {
        velocities = system->getChannelData(ParticleChannels::velocity);
    }
    void prepareIDs(double) override { ids = system->getIds(); }
    void prepareAges(double) override { ages = system->getChannelData(ParticleChannels::age); }

    bool hasVelocities() const override { return withVelocities; }
    bool hasAges() const override { return withAges; }

    void getPosition(int32_t particle, Vector& out) const override {
        // The collection leaves out a particle that is nowhere.
        out = positions ? cellsToWorld.transformPoint(vectorAt(positions, particle)) : Vector(NAN);
    }
    // Leaves `out` as it was when there are no sizes or they were not prepared.
    void getSize(int32_t particle, float& out) const override {
        if (sizes) out = sizes[particle] * cellSize;
    }
    void getVelocity(int32_t particle, Vector& out) const override {
        // The time step turns a velocity per unit of time into the way covered in one frame.
        if (velocities) out = cellsToWorld.transformVector(vectorAt(velocities, particle)) * frameSeconds;
    }
    void getID(int32_t particle, int32_t& out) const override {
        // Keeps the low 32 bits, so the id 4294967301 becomes 5.
        if (!ids.empty()) out = static_cast<int32_t>(ids[static_cast<size_t>(particle)]);
    }
    bool getAge(int32_t particle, float& out) const override {
        // With a time step of 0.04, an age of 0.5 gives 12.5 frames.
        if (ages) out = ages[particle] / frameSeconds;
        return ages != nullptr;
    }

    bool isValid() const override { return !group.simulator.cachePath.empty(); }
    void getName(ZorString& out) const override { out = group.systemName.c_str(); }

    int32_t prepareCollection(void*, double time, int32_t, bool& sequential,
                              ParticleIndexList& indices) override {
        sequential = false;
        indices.clear();
        const Ticks ticks = saturateToInt(time);
        loader.loadFrame({.cacheTime = ticks,
                          .path = group.simulator.cachePath.c_str(),
                          .ticksPerFrame = GetTicksPerFrame()});
        ZorvaneFrameData* frame = loader.resultFrame;
        system = frame ? frame->findParticleSystem(group.systemName.c_str()) : nullptr;
        // A missing frame or system counts as an empty collection, and `system` stays null.
        if (!system) return 0;

        // Undoes the frame's own transform first, then applies the node's at this time, so that
        // particles follow a node that has moved. The order cannot be swapped.
        cellsToWorld = frame->transform.inverse().then(group.simulatorNode.objectTransform(ticks));
        // Sizes have a single scale, so the cube root of the volume change serves for all axes:
        // factors of 1, 1 and 8 give 2. `abs` keeps it positive for a mirrored node.
        cellSize = std::cbrt(std::abs(cellsToWorld.determinant()));
        frameSeconds = frame->frameTimeStep;
        withVelocities = system->hasChannel(ParticleChannels::velocity);
        withAges = system->hasChannel(ParticleChannels::age);
        return system->numParticles;
    }
    void beginCollection() override {}
    void endCollection() override {}

private:
    static Vector vectorAt(const float* channel, int64_t particle) {
        const float* words = channel + 3 * particle;
        return {words[0], words[1], words[2]};
    }

    // Must outlive the reader, which reads the cache path and system name from it anew at each
    // collection.
    const ParticleGroup& group;
    CacheFrameLoader loader;
    ZorvaneFramePartSys* system = nullptr;
    Transform cellsToWorld = Transform::identity();
    float cellSize = 1.0f;
    float frameSeconds = 0.0f;
    bool withVelocities = false;
    bool withAges = false;

    // Null until prepared; the getters test for that before they index.
    const float* positions = nullptr;
    const float* sizes = nullptr;
    const float* velocities = nullptr;
    const float* ages = nullptr;
    std::span<const int64_t> ids;
};

} // namespace

std::unique_ptr<ParticleSystemReader> ParticleGroup::newReader() {
    return std::make_unique<CachedSystemReader>(*this);
}

} // namespace standin
