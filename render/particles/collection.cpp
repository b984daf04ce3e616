/*
 * Turns a reader's particles, or raw ones gathered earlier, into point or sphere records, or into
 * the raw arrays, depending on the job's argument. Each job readies some of the reader's channels,
 * waits at a barrier, then filters, sizes and displaces its own range of particles into private
 * arrays. Those arrays go into the shared ones through an ordered merge, so gathering needs no
 * lock. Running out of memory requests an abort of the whole run, and a job whose gathering fails
 * merges nothing.
 */
#include "foundation/ruxutils/seeded_random.h"
#include "render/particles/job_walk.h"
#include "render/particles/particle_core.h"

namespace {

using ZORUtils::Job;

/// A particle on its way into the records.
struct Particle {
    /// Its place in the reader, or among the raw particles.
    int32_t number;
    int32_t id;
    Vector position;
    float size;
    /// What the sampler has added to the position.
    Vector displacement;
};

/// What a job keeps of a sphere until the merge makes the much larger record.
struct PendingSphere {
    // Lets the merge append these straight to the array of full records.
    operator SphereRecord() const { return {position, radius, weight}; }

    Vector position;
    float radius;
    float weight;
};

/// The reader's channels, dealt out among the jobs to be readied.
enum class ReaderChannel { positions, sizes, velocities, ids, ages };

/// One job of the collection. It gathers its particles apart from the other jobs, then merges them.
class Collector {
public:
    Collector(ParticleShaderCommon& core, Job& job, const VolumeShaderParams& params,
              ParticleSystemReader* reader, const CollectionSettings& settings)
        : core(core), job(job), params(params), reader(reader), settings(settings) {}

    /// Readies this job's share of the reader's channels.
    void prepareChannels() const {
        // A pass over raw particles never touches the reader.
        if (fromRaw) return;
        // Deals channels by remainder: with two jobs, job 0 takes positions, velocities and ages,
        // and job 1 takes sizes and ids. Jobs beyond the number of channels get none.
        const auto isMine = [this](ReaderChannel channel) {
            return static_cast<int>(channel) % core.jobCount() == job.index;
        };
        const bool variesWeights = settings.pvar != 0.0f && core.mode == ParticleMode::mergedSpheres;
        // Ids only seed random draws, so they are readied only when a setting makes such a draw
        // matter.
        const bool needsIDs = variesWeights || settings.cntmul != 1.0f || settings.szvar != 0.0f;
        if (isMine(ReaderChannel::positions)) reader->preparePositions(settings.time);
        if (isMine(ReaderChannel::sizes) && !settings.ignoresize) reader->prepareSizes(settings.time);
        if (isMine(ReaderChannel::velocities) && wantsVelocities) reader->prepareVelocities(settings.time);
        if (isMine(ReaderChannel::ids) && needsIDs) reader->prepareIDs(settings.time);
        if (isMine(ReaderChannel::ages) && settings.sizeByAge) reader->prepareAges(settings.time);
    }

    /// False when the run is aborted, which running out of memory also does.
    bool gather() {
        // Must be set before the walk, because `velocityOf` relies on it for each particle stored.
        sourceMoves = wantsVelocities && (fromRaw ? !core.rawVelocities.empty() : reader->hasVelocities());
        if (!reserve()) return runOutOfMemory();
        return walkJobRange(job, [this](int64_t index) {
            Particle particle;
            const bool kept = fromRaw ? takeRaw(index, particle) : takeFromReader(index, particle);
            // A particle that is left out counts as success; only a failed store ends the walk
            // here.
            return !kept || store(particle) || runOutOfMemory();
        });
    }

    // To be called only after `gather` has succeeded. Arrays that this mode does not fill are
    // passed along empty.
    void mergeThrough(OrderedMerge& merge) {
        if (!toRaw) {
            merge.append(job, MergeShare{core.points, points}, MergeShare{core.spheres, spheres},
                         MergeShare{core.velocities, velocities},
                         MergeShare{core.displacementOffsets, displacementOffsets});
            return;
        }
        const OrderedMerge::Result result = merge.append(
            job, MergeShare{core.rawPositions, positions}, MergeShare{core.rawVelocities, velocities},
            MergeShare{core.rawSizes, sizes}, MergeShare{core.rawIDs, ids});
        // The shared bounds have no lock of their own, so jobs widen them one at a time, and the
        // turn is passed on only after the change.
        if (result != OrderedMerge::Result::merged || job.waitTurn()) return;
        core.bounds.grow(bounds);
        job.passTurn();
    }

private:
    // Always returns false, so that callers can return its result directly.
    bool runOutOfMemory() {
        core.requestAbort();
        return false;
    }

    /// Makes room for the particles that "cntmul" is expected to keep.
    bool reserve() {
        // 1000 particles at a "cntmul" of 0.25 reserve 250 entries. Raw particles are not thinned
        // again, so their share is 1. Extra motion-blur samples are not counted here.
        const double keptShare = fromRaw ? 1.0 : clampOrLow(settings.cntmul, 0.0f, 1.0f);
        const int32_t count = saturateToInt(static_cast<double>(job.length) * keptShare);
        if (storesVelocities && !velocities.reserveExact(count)) return false;
        if (toRaw)
            return positions.reserveExact(count) && sizes.reserveExact(count) && ids.reserveExact(count);
        if (toPoints) return points.reserveExact(count);
        return spheres.reserveExact(count) && (!displaces || displacementOffsets.reserveExact(count));
    }

    // Takes position and size as they stand: offset, size settings and displacement belong to
    // `takeFromReader` and must not be applied twice.
    bool takeRaw(int64_t index, Particle& particle) const {
        const auto number = static_cast<int32_t>(index);
        particle = {number, number, core.rawPositions[index], core.rawSizes[index], {}};
        return isInSizeGroup(particle.size);
    }

    /// False for a particle that is left out.
    bool takeFromReader(int64_t index, Particle& particle) const {
        constexpr uint32_t keepHashOffset = 345045;

        const std::span<const int32_t> list = settings.particleIndexList;
        // With a list, the index counts list entries rather than particles, and places past its
        // end yield nothing. An empty list means that the index is the particle's number.
        if (!list.empty() && index >= std::ssize(list)) return false;
        particle.number = particle.id = list.empty() ? static_cast<int32_t>(index) : list[index];
        // The id already equals the number, which serves if the reader writes none.
        reader->getID(particle.number, particle.id);
        // Hashing the id makes the choice independent of which job meets the particle. The offset
        // gives this draw another hash input than the weight's draw in `storeSphere`. At a
        // "cntmul" of 0.25, a fraction of 0.2 is kept and 0.3 is dropped.
        const uint32_t seed = particleHash(static_cast<uint32_t>(particle.id) + keepHashOffset);
        if (seedFraction(seed) > settings.cntmul) return false;

        Vector read{};
        reader->getPosition(particle.number, read);
        particle.position = read - settings.offset;
        // One infinite or NaN coordinate makes the sum non-finite, so a single test covers all
        // three.
        if (!std::isfinite(particle.position.x + particle.position.y + particle.position.z)) return false;

        particle.size = sizeOf(particle.number, seed);
        // Written as a negated comparison so that a NaN size is dropped too.
        if (!(particle.size >= ParticleShaderCommon::leastSize) || !isInSizeGroup(particle.size))
            return false;
        // Tested before displacement, so the particle's undisplaced place decides.
        if (testsLiquid && !isInLiquidGroup(particle.position)) return false;

        particle.displacement = {};
        if (displaces) displace(particle);
        return true;
    }

    // A read size of 2 with multiplier 1.5 and `szadd` 0.5 gives 3.5; with `szvar` 0.4, `szdist` 2
    // and a draw of 0.25 it becomes 3.5 * (1 + 0.4 * 0.0625) = 3.5875. With `ignoresize` the
    // multiplier itself is the size, and neither addition nor variation applies.
    float sizeOf(int32_t number, uint32_t seed) const {
        if (settings.ignoresize) return sizeMultiplierOf(number);
        float size = settings.defaultSize;
        reader->getSize(number, size);
        size = size * sizeMultiplierOf(number) + settings.szadd;
        if (settings.szvar == 0.0f) return size;
        return size *
               (1.0f + settings.szvar * std::pow(static_cast<float>(drawFraction(seed)), settings.szdist));
    }

    // An entry of the age table replaces `szmul` rather than scaling it. At an `ageScale` of 2,
    // age 3 picks entry 6, or the last one if the table is shorter. The test for an empty table
    // also keeps the clamp's upper bound from falling below 0.
    float sizeMultiplierOf(int32_t number) const {
        const ZorArray<float>& table = core.sizeByAgeTable;
        float age = 0.0f;
        if (!settings.sizeByAge || table.empty() || !reader->getAge(number, age)) return settings.szmul;
        return table[std::clamp(saturateToInt(age * settings.ageScale), 0, table.count() - 1)];
    }

    // A size equal to the limit counts as small. With neither flag set every size passes; with
    // both set none does.
    bool isInSizeGroup(float size) const {
        return !core.flags.has(size > settings.szlimit ? ParticleFlag::keepSmall : ParticleFlag::keepLarge);
    }

    // Call it only when `testsLiquid` is set, which guarantees that the shader and its frame are
    // not null.
    bool isInLiquidGroup(const Vector& position) const {
        const bool inside = core.liquidShader->isPointInside(core.liquidFrame, position, 0.0f);
        return !core.flags.has(inside ? ParticleFlag::dropInsideLiquid : ParticleFlag::dropOutsideLiquid);
    }

    void displace(Particle& particle) const {
        constexpr float unfiltered = -1.0f;

        if (usesSampler) {
            DisplacementSampler& sampler = *settings.displacementSampler;
            // The offset was taken off when the position was read, so it is added back to look up
            // the sampler in world space.
            const Vector point = sampler.worldToSampler.transformPoint(particle.position + settings.offset);
            particle.displacement = sampler.samplerToWorld.transformVector(
                sampler.getDisplacement(settings.verticalAxis, point, unfiltered, job.index));
            particle.position += particle.displacement;
        }
        // This shift is not recorded in `displacement`, which holds the sampler's part alone.
        particle.position[settings.verticalAxis] += settings.vertoffs;
    }

    // Gives zero when the source has no velocities, so the velocity array still gets one entry per
    // stored particle.
    Vector velocityOf(const Particle& particle) const {
        if (!sourceMoves) return {};
        if (fromRaw) return core.rawVelocities[particle.number];
        Vector velocity{};
        reader->getVelocity(particle.number, velocity);
        return velocity;
    }

    // The operations that store return false when memory runs out.

    bool store(const Particle& particle) {
        const Vector velocity = velocityOf(particle);
        // Raw velocities are stored unscaled; `velMult` is applied when records are made from
        // them, and so only once.
        if (toRaw) return storeRaw(particle, velocity);

        // A damaged velocity would spoil the particle's position even at the frame's own time.
        const Vector scaled = velocity * params.velMult;
        // Tested after scaling, because the multiplication can itself overflow.
        const Vector usable = isFinite(scaled) ? scaled : Vector{};
        return toPoints ? addMotionBlurSamples(particle, usable) : storeSphere(particle, usable);
    }

    bool storeVelocity(const Vector& velocity) { return !storesVelocities || velocities.append(velocity); }

    bool storeRaw(const Particle& particle, const Vector& velocity) {
        constexpr float reachPerSize = 1.1f;

        bounds.grow(Box::around(particle.position, reachPerSize * particle.size));
        // A failure partway leaves the arrays with unequal lengths, but then `gather` fails and
        // they are not merged.
        return positions.append(particle.position) && storeVelocity(velocity) &&
               sizes.append(particle.size) && ids.append(particle.id);
    }

    bool storeSphere(const Particle& particle, const Vector& velocity) {
        const double random = seedFraction(particleHash(static_cast<uint32_t>(particle.id)));
        // Size 2 with `pvar` 0.5 and a random 0.4 gives a weight of 2.4; the radius stays 2.
        const auto weight = static_cast<float>(particle.size * (1.0 + settings.pvar * random));
        // The displacement is negated, so adding the stored offset to the sphere's position undoes
        // what the sampler did.
        return spheres.append({particle.position, particle.size, weight}) && storeVelocity(velocity) &&
               (!displaces || displacementOffsets.append(-particle.displacement));
    }

    // A path of 6 with an `mbstep` of 2 makes 3 steps and so 4 samples, or 3 if `mblimit` is 3.
    // The limit is applied before the 1 is added, so a saturated step count cannot overflow.
    int32_t countMotionBlurSamples(const Vector& velocity) const {
        if (!params.motionBlurOn || settings.mblimit <= 1 || !(settings.mbstep > 0.0f)) return 1;
        const int32_t steps = saturateToInt(length(velocity * params.shutterLength) / settings.mbstep);
        return std::min(steps, settings.mblimit - 1) + 1;
    }

    /// Spreads a fast particle over the shutter interval: one jittered point in each equal stretch of it,
    /// with the same area in all.
    bool addMotionBlurSamples(const Particle& particle, const Vector& velocity) {
        const int32_t count = countMotionBlurSamples(velocity);
        // A lone sample stays at the particle's own position, without jitter.
        if (count == 1) return points.append({particle.position, particle.size}) && storeVelocity(velocity);

        // Area goes with the square of the size: 4 samples of a particle of size 2 get size 1
        // each, and 4 * 1 equals 2 * 2.
        const float size = particle.size / std::sqrt(static_cast<float>(count));
        const Vector start =
            particle.position + velocity * (params.shutterCentre - params.shutterLength * 0.5f);
        const Vector path = velocity * params.shutterLength;
        for (int32_t i = 0; i < count; ++i) {
            // For `i` = 1 of 4 and a draw of 0.5, the point lies at 1.5 / 4 = 0.375 of the path.
            const auto along = static_cast<float>((i + drawFraction(jitterSeed)) / count);
            if (!points.append({start + path * along, size}) || !storeVelocity(velocity)) return false;
        }
        return true;
    }

    ParticleShaderCommon& core;
    Job& job;
    const VolumeShaderParams& params;
    ParticleSystemReader* const reader;
    // A copy for each job, though the displacement sampler it refers to is still shared.
    const CollectionSettings settings;

    // These flags are initialised in order of declaration, and later ones read earlier ones, so
    // their order matters. When this and `toRaw` are both false, the reader's particles go
    // directly into records.
    const bool fromRaw = CollectionPass{job.argument} == CollectionPass::rawToRecords;
    const bool toRaw = CollectionPass{job.argument} == CollectionPass::readerToRaw;
    const bool toPoints = !toRaw && core.mode == ParticleMode::points;
    const bool wantsVelocities = params.motionBlurOn || params.velocityChannel;
    /// Points have their blur built in, and need velocities only for the render channel.
    const bool storesVelocities = toPoints ? params.velocityChannel : wantsVelocities;
    const bool testsLiquid =
        core.liquidShader && core.liquidFrame &&
        core.flags.hasAny({ParticleFlag::dropInsideLiquid, ParticleFlag::dropOutsideLiquid});
    const bool usesSampler = settings.displacementSampler && settings.displacementSampler->displacementOn;
    // Raw positions already contain the displacement, so spheres made from them store no
    // displacement offsets.
    const bool displaces = !fromRaw && (usesSampler || settings.vertoffs != 0.0f);
    /// Velocities are wanted, and the particles have them.
    bool sourceMoves = false;
    uint32_t jitterSeed = 953474;

    // Filled arrays run in parallel: the same index in each belongs to the same particle or
    // sample.
    ZorArray<PointRecord> points;
    ZorArray<PendingSphere> spheres;
    ZorArray<Vector> velocities;
    ZorArray<Vector> displacementOffsets;
    ZorArray<Vector> positions;
    ZorArray<float> sizes;
    ZorArray<int32_t> ids;
    // Grown only when storing raw particles.
    Box bounds = ParticleShaderCommon::noBounds;
};

} // namespace

void ParticleShaderCommon::collectParticles(Job& job, const VolumeShader& shader,
                                            ParticleSystemReader* reader,
                                            const CollectionSettings& settings) {
    Collector collector(*this, job, shader.params, reader, settings);
    collector.prepareChannels();
    // The barrier must come between readying and gathering, since a job reads channels that other
    // jobs have readied.
    if (!barrier() && collector.gather()) collector.mergeThrough(merge);
}
