#pragma once

#include "platform/simulator/displacement_sampler.h"
#include "platform/simulator/particle_system_reader.h"

/// What a run of the collection reads and writes. It is the argument of `ZorParallel::run`.
enum class CollectionPass : int32_t {
    readerToRecords = 0,
    /// For the count multiplication and the fog.
    readerToRaw = 1,
    /// After the count multiplication.
    rawToRecords = 2,
};

/// The scene's settings for the collection, read once before its jobs start. The members that are named
/// after a parameter hold it as the scene gives it.
struct CollectionSettings {
    /// In ticks.
    double time = 0.0;
    /// Null, like one that is switched off, displaces nothing.
    DisplacementSampler* displacementSampler = nullptr;
    /// The numbers of the particles to read; empty for all. It belongs to the caller.
    std::span<const int32_t> particleIndexList;

    /// Subtracted from every position.
    Vector offset{};
    int32_t verticalAxis = 2;
    /// Entries of the size-by-age table per unit of age.
    float ageScale = 1.0f;
    /// The size of a particle whose reader gives none.
    float defaultSize = 1.0f;

    /// Added to the vertical coordinate.
    float vertoffs = 0.0f;
    /// The size that divides the small particles from the large ones.
    float szlimit = 0.0f;
    /// "szmul_pa": the table's entry for the particle's age takes the place of `szmul`.
    bool sizeByAge = false;
    float szmul = 1.0f;
    float szadd = 0.0f;
    /// Below 1, the fraction of the particles to keep.
    float cntmul = 1.0f;
    /// How much the spheres' weights vary.
    float pvar = 0.0f;
    /// How much the sizes vary, and the power that skews the variation.
    float szvar = 0.0f;
    float szdist = 1.0f;
    /// Every size is the multiplier alone. For the point mode only.
    bool ignoresize = false;
    /// A moving point is split into one sample for each `mbstep` of travel, and at most `mblimit`.
    float mbstep = 1.0f;
    int32_t mblimit = 1;
};
