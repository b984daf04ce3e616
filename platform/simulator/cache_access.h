#pragma once

#include "platform/host/types.h"

/// Where a simulator's cache is and how it plays. The simulator's host object answers GetInterface with it.
class SimulatorCacheAccess {
public:
    static constexpr uint64_t interfaceId = 0x2894FF44;

    /// Who is asking.
    enum class Client : int32_t { particleOperators = 1, renderer = 100 };

    /// The time in the cache that shows at a scene time. The outputs are those of `timeToCacheFrame`.
    virtual Ticks getCacheTime(double sceneTime, Client client, float* outFade, int32_t* outNext) = 0;
    /// A file, or a pattern of frame files.
    virtual void getCachePath(ZorString& out, Client client) = 0;
    /// Whether the simulator's playback settings apply.
    virtual bool hasTimeMapping(Client client) = 0;

protected:
    ~SimulatorCacheAccess() = default;
};

/// Marks the object that answers GetInterface with it as a simulator.
struct SimulatorMarker {
    static constexpr uint64_t interfaceId = 0x79AA7ABD;
};
