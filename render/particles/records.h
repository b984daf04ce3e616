#pragma once

#include "foundation/ruxutils/spin_lock.h"
#include "volume/lighting/illuminator.h"

#include <atomic>

/// One particle of the sphere modes, in world space.
struct SphereRecord {
    static constexpr int lightSampleStep = 100;

    /// What the light cache keeps beside the samples. The size optimisation, which is over before
    /// anything is lit, borrows it for its sums.
    struct LightState {
        Color light{};
        int32_t reserved = 0;
    };

    SphereRecord() = default;
    SphereRecord(const Vector& position, float radius, float weight)
        : position(position), radius(radius), radiusSq(sqr(radius)), weight(weight) {}

    Vector position{};
    float radius = 0.0f;
    /// During the build, 1 marks a sphere that the size optimisation removes. The build leaves it 0, and
    /// the light cache then keeps its state here.
    int32_t enclosed = 0;
    /// Guards `lightSamples` and `lightState`, and during rendering `enclosed` too.
    RuxUtils::SpinLock lock;
    float radiusSq = 0.0f;
    /// How far the sphere pushes its wall into an overlapping neighbour.
    float weight = 0.0f;
    LightSampleList lightSamples{lightSampleStep};
    LightState lightState;
};
static_assert(sizeof(SphereRecord) == 72);

/// One particle of the point mode, or one of its motion-blur samples, in world space.
struct PointRecord {
    Vector position;
    float size;
};
static_assert(sizeof(PointRecord) == 16);

/// The light computed for a point.
struct LightPoint {
    Vector position;
    Color colour;
};

/// Where a point's light lies in the `LightPointStore`. Whoever reads an index also sees the entry as it
/// was when the index was published.
class LightPointRef {
public:
    static constexpr int32_t none = -1;

    int32_t get() const { return std::atomic_ref(index).load(std::memory_order_acquire); }
    void publish(int32_t entry) { std::atomic_ref(index).store(entry, std::memory_order_release); }

private:
    mutable int32_t index = none;
};
static_assert(sizeof(LightPointRef) == 4);
