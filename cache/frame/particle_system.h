#pragma once

#include "cache/frame/cache_interfaces.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/string.h"

#include <array>
#include <memory>
#include <span>

namespace ZORUtils {
template <int dimensions>
class SGCompressor;
}

/// A member that stays with its object: a copy of the object gets a fresh one.
template <typename T>
struct NeverCopied : T {
    NeverCopied() = default;
    NeverCopied(const NeverCopied&) : T() {}
    NeverCopied& operator=(const NeverCopied&) { return *this; }
};

/// The stored state of a particle system, as the main plug-in and the import libraries know it.
class ZorvaneFramePartSysMinimal : public IZorCacheParticleSystem {
public:
    struct Lock : RuxUtils::CriticalSection {
        Lock() : CriticalSection(spinning) {}
    };

    /// One channel: empty, compressed only, or decompressed.
    struct ChannelRecord {
        mutable NeverCopied<Lock> lock;
        ParticleChannels::Method method = ParticleChannels::Method::raw;
        /// Non-zero once `data` is final, and may be read without the lock.
        RuxUtils::InterlockedCounter published;
        ZORUtils::LargeArray<char> compressed;
        /// 32-bit words, all those of one particle together.
        ZORUtils::ZeroedArray<char, int64_t> data;
        /// For the main plug-in; this library only empties them.
        std::array<ZORUtils::ZorArray<char>, 2> auxiliary;

        void clear();
    };

    ZorvaneFramePartSysMinimal();
    ZorvaneFramePartSysMinimal(const ZorvaneFramePartSysMinimal&);
    ZorvaneFramePartSysMinimal& operator=(ZorvaneFramePartSysMinimal&&) noexcept;
    ~ZorvaneFramePartSysMinimal() override;

    const char* getName() const override;
    int64_t getNumParticles() const override;
    bool getValue(int64_t particle, int channel, void* dst) override;
    bool hasChannel(int channel) const override;
    int getChannelElementSize(int channel) const override;
    ParticleChannels::Type getChannelType(int channel) const override;
    int getChannelComponents(int channel) const override;

    ZORUtils::ZorString name;
    /// A bit for each channel that the system holds or, in a header-only frame, would hold.
    int32_t channelMask = 0;
    int32_t tag = 0;
    int32_t numParticles = 0;
    std::array<char, 8> extra{};
    std::array<ChannelRecord, ParticleChannels::count> channels;
    NeverCopied<std::array<std::unique_ptr<ZORUtils::SGCompressor<1>>, ParticleChannels::count>> codecs;
};

/// A particle system that decompresses each channel on first use, and finds particles by ID.
///
/// The operations that fill it are for the one thread that builds the frame. Those that take a channel
/// answer false or null for an id outside 0 to 17.
class ZorvaneFramePartSys : public ZorvaneFramePartSysMinimal {
public:
    /// Particle indices in the order of their IDs.
    struct IDORD : ZORUtils::ZorArray<int32_t> {
        bool greater(const int32_t& a, const int32_t& b) const override { return ids[b] < ids[a]; }

        /// Set for each sort.
        const int64_t* ids = nullptr;
    };

    bool getValue(int64_t particle, int channel, void* dst) override;
    int64_t findParticleByID(int64_t id) override;

    /// Makes the channel's words available. A channel that proves damaged is logged and becomes absent.
    bool decompressChannel(int channel, bool freeCompressed = true);
    /// `numParticles` times `storedComponents` words, or null when the channel is absent or damaged.
    /// Words that are not floats must be copied as bits.
    const float* getChannelData(int channel, bool freeCompressed = true);
    /// The ID of each particle; empty when the channel is absent or damaged.
    std::span<const int64_t> getIds();

    /// Builds `idOrder`, once. False when the IDs or the memory cannot be had.
    bool buildIdOrder();
    /// The index of the particle with the `rank`-th lowest ID, after `buildIdOrder` has succeeded.
    int32_t particleAtRank(int32_t rank) const { return idOrder.empty() ? rank : idOrder[rank]; }

    /// Sets `numParticles`. Channels held for another count are dropped.
    void setNumParticles(int32_t count);
    /// Sizes the channel for `numParticles`, enters it in `channelMask` and returns its words for
    /// writing; new ones are zero. Null when memory runs out, or there is nothing to hold.
    float* allocChannelData(int channel);
    /// In place of a byte count: as many as the channel holds.
    static constexpr int64_t wholeChannel = -1;
    /// Fills the channel from `source`, allocating it when it is empty. False when that fails, or when
    /// `bytes` is neither the channel's length nor `wholeChannel`.
    bool setChannelData(int channel, const void* source, int64_t bytes = wholeChannel);

    /// The channel's codec, made on first use; null when memory runs out.
    ZORUtils::SGCompressor<1>* getCodec(int channel);

    /// Empty while the IDs ascend.
    IDORD idOrder;
    /// Guards the building of `idOrder`.
    NeverCopied<Lock> systemLock;

private:
    void forgetIdOrder();

    RuxUtils::InterlockedCounter idOrderBuilt;
};
