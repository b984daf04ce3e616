#pragma once

#include "cache/frame/read_result.h"
#include "cache/loader/time_mapping.h"
#include "cache/process/blend_mode.h"
#include "cache/process/frame_load_result.h"
#include "cache/process/smoothing.h"
#include "grid/grid_channels.h"

#include <array>
#include <cstddef>

class ZorvaneFrameData;

/// The host's default: 30 frames a second, at 4800 ticks a second.
inline constexpr int defaultTicksPerFrame = 160;

/// What a loader is asked to show. The texts must stay valid during the call; null counts as empty.
struct FrameRequest {
    /// In ticks, from `timeToCacheFrame`.
    int32_t cacheTime = 0;
    /// A file, or a pattern with a frame token. An empty path asks for a frame without channels.
    const char* path = "";
    const char* mappingText = "";
    int ticksPerFrame = defaultTicksPerFrame;
    BlendMode blendMode{};
    /// Otherwise the nearest frame on disk stands in for a missing one.
    bool exactFrameOnly = true;
    /// A file that cannot be opened is not tried again.
    bool failFast = true;
    /// Reads no grids and no particles, smooths nothing and logs no load.
    bool headerOnly = false;

    /// For an empty path; see `makeEmptyFrame`.
    Vector size{};
    float cellSize = 1.0f;
    bool unitCells = false;
};

/// Which channels a simulator wants smoothed, and how.
struct SmoothingSettings {
    struct Group {
        bool enabled = false;
        SmoothingParams params{};
    };

    Group temperature{};
    Group smoke{};
    /// Stands for the colour channels, not for the texture coordinates.
    Group uvw{};
    Group fuel{};
    Group velocity{};
};

/// What a request for a frame answers when the read fails for `failure`.
FrameLoadCode failedReadCode(ReadResult failure);

/// Holds the cache frame of one simulator: it reads, shares, blends and smooths frames as asked, and
/// does nothing twice. One thread drives a loader at a time; loaders meet only in the frame registry.
///
/// The record lies inside the main plug-in's `SimulatorRecord`, which constructs and destroys it with its
/// own copy of this code. That copy's registry must be pointed at the same list, and the render library
/// must still be loaded while frames are held.
class CacheFrameLoader {
public:
    CacheFrameLoader() = default;
    CacheFrameLoader(const CacheFrameLoader&) = delete;
    CacheFrameLoader& operator=(const CacheFrameLoader&) = delete;
    ~CacheFrameLoader() { releaseFrames(); }

    /// Makes `resultFrame` the frame for the request, or null. A time between two frames blends them; at a
    /// whole frame, `fadeFraction` fades towards `fadeFrame`. A damaged file is not read again for the same
    /// request; `lastErrorCode` tells why it failed. A request during which memory ran out is tried anew.
    FrameLoadResult loadFrame(const FrameRequest& request);

    /// Takes the settings. When they changed and a frame is held, loads it anew and returns true.
    bool setSmoothing(const SmoothingSettings& settings, BlendMode blendMode, int ticksPerFrame);

    /// Makes sure that no other loader holds or will get `resultFrame`, reading its file again if another
    /// holds it now. Call it before altering the frame, and read `resultFrame` afterwards. False when no
    /// frame is held, or the read failed and the frame was dropped.
    bool makeResultPrivate();

    /// Lets go of `resultFrame` and `sourceFrame`.
    void releaseResult();
    /// Lets go of every frame and buffer. The loader stays usable.
    void releaseFrames();

    template <typename T>
    using PerChannel = std::array<T, GridChannels::storedCount>;

    /// The main plug-in's.
    int32_t reserved = 0;
    /// The caller has `timeToCacheFrame` write these two before a request. Below 0 there is no fade.
    float fadeFraction = -1.0f;
    int32_t fadeFrame = 0;
    /// The time and the path of the last request that gave a frame. The path is empty when memory ran out.
    int32_t currentTime = noCacheTime;
    ZorString path;

    /// A bit for each channel that is smoothed, with its `SmoothingParams` in the three tables.
    uint32_t smoothMask = 0;
    PerChannel<float> smoothThreshold{};
    PerChannel<float> smoothKernelParam{};
    PerChannel<float> smoothNoise{};

    /// The sources of the last blend, each with a registry reference.
    ZorvaneFrameData* frameA = nullptr;
    ZorvaneFrameData* frameB = nullptr;
    /// Owned. The matches that `GridBlend::velocity` found between them, one for each blended cell.
    PerChannel<Vector*> blendSources{};
    /// The last blend of this pair succeeded in the mode that was asked for.
    bool blendValid = false;

    /// The frame to show, with a registry reference. It may be shared: see `makeResultPrivate`.
    ZorvaneFrameData* resultFrame = nullptr;
    /// `resultFrame`, or `frameA` after a blend; it has no reference of its own.
    ZorvaneFrameData* sourceFrame = nullptr;

    /// The last failure that is not worth another try, and its request.
    ReadResult lastErrorCode = ReadResult::ok;
    int32_t lastErrorTime = noCacheTime;
    ZorString lastErrorPath;
    ZorString lastErrorMapping;

private:
    /// The frame that a request comes down to, or the two that it blends.
    struct FrameChoice {
        int first = 0;
        bool blends = false;
        int second = 0;
        /// The weight of the second.
        float t = 0.0f;
        BlendMode mode{};
    };

    bool isSmoothing(const FrameRequest& request) const { return smoothMask != 0 && !request.headerOnly; }
    FrameChoice chooseFrames(const FrameRequest& request) const;
    bool keepsHeldFrame(const FrameRequest& request, const FrameChoice& choice);
    bool repeatsLastError(const FrameRequest& request) const;
    FrameLoadResult loadPlainFrame(const FrameRequest& request, int frameIndex);
    void noteSuccess(const FrameRequest& request);
    void noteShortage(const FrameRequest& request);
    void storeLoadError(ReadResult code, const FrameRequest& request);

    FrameLoadResult blendFrames(const FrameRequest& request, const FrameChoice& choice);
    FrameLoadResult blendHeldPair(const FrameRequest& request, const FrameChoice& choice);
    FrameLoadResult makeBlendedFrame(const FrameChoice& choice);
    FrameLoadResult showUnblended(const FrameRequest& request, ZorvaneFrameData*& source,
                                  FrameLoadResult result);
    void releaseBlendPair();
    void clearBlendBuffers();

    /// Empty when no file stands for that frame.
    static ZorString findFile(const FrameRequest& request, int frameIndex);
    ReadResult loadOrShareFrame(ZorvaneFrameData*& slot, int frameIndex, const FrameRequest& request,
                                bool releaseOld, bool makePrivate);
    ReadResult reloadResultPrivately();

    SmoothingParams smoothingParamsOf(int channel) const;
    bool setSmoothingParams(uint32_t mask, const PerChannel<SmoothingParams>& table);
    void smoothFrame();
};

static_assert(sizeof(CacheFrameLoader) == 616);
static_assert(offsetof(CacheFrameLoader, currentTime) == 12 &&
              offsetof(CacheFrameLoader, resultFrame) == 576 &&
              offsetof(CacheFrameLoader, lastErrorCode) == 592);
