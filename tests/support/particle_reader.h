/*
 * Feeds the particle core from plain vectors. The builder picks a pass, a source and a particle
 * count, splits the range and starts the run; its jobs arrive in doParallelJob, which hands them
 * to collectParticles with the shared shader, reader and settings. On the reader's side, each
 * channel opens with its own prepare call.
 */
#pragma once

#include "render/particles/particle_core.h"

#include <string>
#include <vector>

namespace test {

/// A particle system held in memory. An empty channel is one that the system does not have. As in the
/// main plug-in, a channel gives nothing until it has been prepared.
class MemoryParticleReader : public ParticleSystemReader {
public:
    // Sizes are counted from the member, since the parameter of the same name has been moved from
    // by then. This relies on positions being declared before sizes. Three positions and a size of
    // 2 give {2, 2, 2}.
    explicit MemoryParticleReader(std::vector<Vector> positions = {}, float size = 1.0f)
        : positions(std::move(positions)), sizes(this->positions.size(), size) {}

    // The time is ignored, as the data does not change with it. Nothing clears a ready flag again.
    void preparePositions(double) override { positionsReady = true; }
    void prepareSizes(double) override { sizesReady = true; }
    void prepareVelocities(double) override { velocitiesReady = true; }
    void prepareIDs(double) override { idsReady = true; }
    void prepareAges(double) override { agesReady = true; }

    bool hasVelocities() const override { return !velocities.empty(); }
    bool hasAges() const override { return !ages.empty(); }

    // The result of read is dropped here, so a caller sees a missing channel only as an output
    // left unchanged.
    void getPosition(int32_t i, Vector& out) const override { read(positionsReady, positions, i, out); }
    void getSize(int32_t i, float& out) const override { read(sizesReady, sizes, i, out); }
    /// Throws for a system without velocities.
    void getVelocity(int32_t i, Vector& out) const override {
        // Before preparation the output is left alone; afterwards at() throws when the vector is
        // empty or too short.
        if (velocitiesReady) out = velocities.at(i);
    }
    void getID(int32_t i, int32_t& out) const override { read(idsReady, ids, i, out); }
    bool getAge(int32_t i, float& out) const override { return read(agesReady, ages, i, out); }

    bool isValid() const override { return true; }
    void getName(ZorString& out) const override { out = name.c_str(); }
    int32_t prepareCollection(void*, double, int32_t, bool& oneThread, ParticleIndexList&) override {
        // Lets a test ask for collection on one thread. The count returned covers all positions,
        // whatever the index list holds.
        oneThread = sequential;
        return static_cast<int32_t>(positions.size());
    }
    void beginCollection() override {}
    void endCollection() override {}

    std::string name = "Foam";
    bool sequential = false;
    std::vector<Vector> positions;
    std::vector<float> sizes;
    std::vector<Vector> velocities;
    std::vector<int32_t> ids;
    std::vector<float> ages;

private:
    template <typename T>
    static bool read(bool ready, const std::vector<T>& channel, int32_t particle, T& out) {
        // Only an empty channel is caught. A filled one needs an entry for every particle asked
        // for, because the index below is unchecked.
        if (!ready || channel.empty()) return false;
        out = channel[particle];
        return true;
    }

    bool positionsReady = false, sizesReady = false, velocitiesReady = false, idsReady = false,
         agesReady = false;
};

/// The particle core with a shader of its own, driven as the host binding drives it. More than one job needs
/// a `ThreadPool`.
class ParticleBuilder : public ParticleShaderCommon {
public:
    explicit ParticleBuilder(ParticleMode particleMode, int jobs = 1) : jobs(jobs) { mode = particleMode; }

    void collect(MemoryParticleReader& system, CollectionPass pass = CollectionPass::readerToRecords) {
        // A non-empty index list sets the length of the range: with 100 positions and the list {3,
        // 7} it is 2, with no list 100.
        const std::span<const int32_t> list = settings.particleIndexList;
        runPass(pass, &system, list.empty() ? std::ssize(system.positions) : std::ssize(list));
    }
    // This pass works on the raw positions already stored in the core, so it has no reader.
    void transferRaw() { runPass(CollectionPass::rawToRecords, nullptr, rawPositions.count()); }

    void doParallelJob(ZORUtils::Job& job) override { collectParticles(job, shader, reader, settings); }
    int defaultThreadCount() override { return jobs; }

    VolumeShader shader;
    CollectionSettings settings;
    RuxUtils::ProgressCallback* callback = nullptr;

private:
    void runPass(CollectionPass pass, ParticleSystemReader* source, int64_t count) {
        // The source and the range must be in place before run, because the jobs use both.
        reader = source;
        splitRange(count);
        run(static_cast<int>(pass), callback);
    }

    const int jobs;
    ParticleSystemReader* reader = nullptr;
};

} // namespace test
