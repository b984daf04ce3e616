#pragma once

#include "cache/frame/cache_interfaces.h"
#include "cache/frame/frame_lock.h"
#include "cache/frame/particle_system.h"
#include "cache/frame/read_result.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/string.h"
#include "foundation/zorutils/vocabulary.h"
#include "grid/channel_proxy.h"
#include "grid/grid_channels.h"

#include <array>
#include <cstddef>
#include <limits>
#include <memory>

class MTComputeParticlesBbox;

enum class FrameFlag : int32_t {
    maskFlag = 1,    ///< A copy of the top bit of the file's channel mask.
    downsampled = 2, ///< An import library reduced the grid's resolution.
    headerOnly = 4,  ///< Loaded without grid or particle data.
    isPrivate = 8,   ///< Never shared with another request.
    timedByFile = 16 ///< `frameTime` came from the file, and is not the frame's index.
};

/// The simulator's own record of a frame. Tuvo files may store it verbatim.
struct FrameHeaderBlock {
    std::byte reserved0[8];
    double frameTime;
    double secondTime;
    std::byte reserved1[324];
    /// Grows with simulated time, so it tells the earlier of two frames.
    int32_t sequenceNumber;
    double blendedValue;
    std::byte reserved2[24];
    std::byte transformsTail[8];
};
static_assert(sizeof(FrameHeaderBlock) == 392 && offsetof(FrameHeaderBlock, sequenceNumber) == 348 &&
              offsetof(FrameHeaderBlock, blendedValue) == 352 &&
              offsetof(FrameHeaderBlock, transformsTail) == 384);

/// For each frame channel, the stored channel whose data it shows.
using ChannelRemap = std::array<GridChannels::Enum, GridChannels::storedCount>;

/// The grids and header values of a frame. The main plug-in, the import libraries and the particle
/// operators all depend on this layout.
class ZorvaneFrameDataMinimal : public IZorCache {
public:
    /// The bit of `channelMask` that is a flag, and not a channel.
    static constexpr uint32_t maskFlagBit = GridChannels::bit(31);
    /// The version of a frame that no Tuvo file filled.
    static constexpr int32_t highestVersion = std::numeric_limits<int32_t>::max();
    static constexpr Box noParticleBounds{Vector(1e20f), Vector(-1e20f)};

    ZorvaneFrameDataMinimal();
    ~ZorvaneFrameDataMinimal() override;

    bool hasChannel(int channel) const override;
    /// False when memory runs out, or this kind of frame holds no systems.
    virtual bool setNumParticleSystems(int count);
    virtual int getNumParticleSystems() const;
    /// `index` must lie below `getNumParticleSystems`.
    virtual IZorCacheParticleSystem* getParticleSystem(int index);

    /// Like `hasChannel`, but a speed that would have to be derived does not count.
    bool hasStoredChannel(int channel) const;

    /// Replaces the packed block by `words` unwritten words. False, with no block, when memory runs out.
    [[nodiscard]] bool allocPackedGridData(int64_t words);
    /// Replaces the packed block by one word, which marks a loaded frame that has nothing to decode.
    [[nodiscard]] bool setPlaceholderGridData();
    void freePackedGridData();

    Flags<FrameFlag> flags;
    std::array<LargeArray<int32_t>, GridChannels::slotCount> channelIntArrays;
    std::array<int64_t, GridChannels::slotCount> fileOffsets;
    /// Owned. Entries of a stored channel id, a size in words and that many words of compressed data.
    int32_t* packedGridData = nullptr;
    int64_t packedGridDataSzInts = 0;
    /// A bit for each channel that the file stores.
    uint32_t channelMask = 0;
    Vec3i resolution{0};
    int32_t frameNumber = std::numeric_limits<int32_t>::min();
    int32_t fileVersion = highestVersion;
    bool flushOnClose = false;
    FrameHeaderBlock headerBlock{};
    float headerScalar = 0.0f;
    /// From the simulator object's space to cell coordinates, in which the particles lie too.
    Transform transform = Transform::identity();
    /// The duration of one cache frame.
    float frameTimeStep = 0.0f;
    std::array<Transform, 3> extraTransforms;
    /// A channel of a Tuvo file is absent here until `getChannel` has been asked for it.
    GridChannelProxy<float> channels[GridChannels::slotCount];
    std::unique_ptr<ZORUtils::SGCompressor<1>> compressor1;
    std::unique_ptr<ZORUtils::SGCompressor<3>> compressor3;
    /// In cell coordinates.
    Box particleBounds = noParticleBounds;
    FrameLock lock;
    ZorString infoText;
    ZorString path;
    ZorString mappingText;
    /// The modification time of `path` when it was loaded, in seconds.
    int64_t fileModTime = 0;
    float factor = 1.0f;
    bool axesSwapped = false;
    /// References held through the frame registry; changed only under the registry's lock.
    int32_t refCount = 0;
    std::unique_ptr<MTComputeParticlesBbox> bboxJob;
    std::array<int64_t, 3> extraChunkData{};
};

/// One loaded cache frame. Once it is filled any number of threads may ask it for channels and particles.
class ZorvaneFrameData : public ZorvaneFrameDataMinimal {
public:
    /// The rows of `transform` that `swapYZAxes` can negate.
    enum TransformRow : int { xRow = 0, yRow = 1, zRow = 2, originRow = 3 };

    ZorvaneFrameData();
    ~ZorvaneFrameData() override;

    const float* getChannelData(int channel) override;
    void getResolution(int out[3]) const override;
    void getTransform(float out[12]) const override;
    int getNumUsedParticleSystems() const override;
    ZorvaneFramePartSys* getUsedParticleSystem(int index) override;
    ZorvaneFramePartSys* findParticleSystem(const char* name) override;
    /// Keeps the first `count` systems, also when it fails. Growing moves them to other addresses.
    bool setNumParticleSystems(int count) override;
    int getNumParticleSystems() const override;
    ZorvaneFramePartSys* getParticleSystem(int index) override;

    /// The index of a particle system that is not there.
    static constexpr int noSystem = -1;
    /// The index of the first system of that name, or `noSystem`.
    int findParticleSystemIndex(const char* name) const;

    /// Reads a Tuvo, Field3D or OpenVDB file, as its extension says. `frameIndex` becomes the frame's
    /// time when the file has none. With `failFast` a file that cannot be opened is not tried again.
    ReadResult loadFile(const char* filePath, const char* mapping, double frameIndex, bool failFast,
                        bool headerOnly);

    /// Prepares the header values for a new read and releases the grids. The resolution, the transform,
    /// the packed block and the particle systems stay.
    void reset(bool headerOnly);
    /// Frees the grids, the packed block, the particle systems and the info text.
    void clear();
    void releaseChannels();
    /// Keeps the velocity channels only when all three are there.
    void dropPartialVelocity();
    /// Exchanges the y and z rows of `transform`, negates row `row` and toggles `axesSwapped`. A swap that
    /// negates `zRow` and one that negates `yRow` undo each other.
    void swapYZAxes(int row);

    /// The id of the stored channel that `channel` shows, `ChNone` when it shows none.
    GridChannels::Enum storedChannelOf(int channel) const;

    /// The handle of `channel` (clamped to 0 to 31), decoded or derived if that is still to do. A channel
    /// that cannot be decoded is logged, comes back absent, and is tried again on the next call.
    GridChannelProxy<float>& getChannel(int channel);
    /// `out` = {min, max - min}: the range stored in the file if there is one, else that of the cells.
    /// False, with {0, 1}, when there is neither.
    bool getChannelRange(int channel, float out[2]);

    /// These two read `count` consecutive channels as they are, and decode nothing. An absent channel
    /// reads 0; when the first is absent all do, and the result is false.
    /// Samples trilinearly at `position`, in cell coordinates.
    bool sampleChannels(const Vector& position, int firstChannel, int count, float* out) const;
    /// Reads the cell of the grid that is nearest to `cell`.
    bool readCellChannels(const Vec3i& cell, int firstChannel, int count, float* out) const;

    /// Holds locks, which must not move as bytes: grow it with `setNumParticleSystems`.
    ZorArray<ZorvaneFramePartSys> particleSystems;
    ChannelRemap channelRemap;
    /// The decoded grids, by stored channel id.
    GridChannelProxy<float> auxChannels[GridChannels::storedCount];
};

static_assert(sizeof(ZorvaneFrameData) == 3856);
static_assert(offsetof(ZorvaneFrameData, resolution) == 1572 &&
              offsetof(ZorvaneFrameData, transform) == 1996 &&
              offsetof(ZorvaneFrameData, frameTimeStep) == 2044 &&
              offsetof(ZorvaneFrameData, channels) == 2192);
