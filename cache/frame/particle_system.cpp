/*
 * Keeps each particle channel as compressed bytes until someone asks for its words, then decodes
 * it once under the channel's lock. After that `published` lets readers take the data without
 * locking. On top of this lies the search by ID, which uses an order of particle indices that is
 * built on first need under `systemLock` and dropped when the IDs or the particle count change
 * through the methods here. The methods that size or fill channels take no lock, so they must be
 * finished before other threads read the system.
 */
#include "cache/frame/particle_system.h"

#include "cache/codec/inflate_zip.h"
#include "cache/codec/sg_compressor.h"
#include "cache/frame/bit_planes.h"
#include "cache/frame/planar_words.h"
#include "foundation/zorutils/log.h"

#include <numeric>

using ParticleChannels::Method;
using ParticleChannels::storedComponents;
using RuxUtils::CriticalSectionLock;
using ZORUtils::CodecResult;

namespace {

using ChannelRecord = ZorvaneFramePartSysMinimal::ChannelRecord;

constexpr int wordBytes = 4;

// Widened before multiplying, because 200 million positions of three words take 2.4 billion bytes,
// more than 32 bits can hold. For 1000 particles a position channel needs 12000 bytes.
int64_t channelBytes(const ZorvaneFramePartSys& system, int channel) {
    return int64_t{system.numParticles} * storedComponents(channel) * wordBytes;
}

float* wordsOf(ChannelRecord& record) {
    return reinterpret_cast<float*>(record.data.data());
}

bool isKnown(Method method) {
    return method >= Method::raw && method <= Method::zippedBitPlanes;
}

/// Bytes beyond those that the particles need are kept.
CodecResult copyRaw(ChannelRecord& record) {
    // On entry `data` has the size that the particles need, so a shorter source cannot fill it.
    if (record.compressed.count() < record.data.count()) return CodecResult::invalidData;
    return record.data.assign(record.compressed.span()) ? CodecResult::ok : CodecResult::outOfMemory;
}

// Interleaved words are decoded straight into the record. Planar ones go through a side buffer
// first and are then regrouped, so that x0 x1 y0 y1 z0 z1 becomes x0 y0 z0 x1 y1 z1.
CodecResult decodeWithCodec(ZorvaneFramePartSys& system, int channel) {
    ChannelRecord& record = system.channels[channel];
    ZORUtils::SGCompressor<1>* codec = system.getCodec(channel);
    if (!codec) return CodecResult::outOfMemory;
    if (record.method == Method::codec) {
        return codec->decompress(record.compressed.data(), record.compressed.count(), wordsOf(record),
                                 record.data.count() / wordBytes);
    }
    PlanarWords planar(static_cast<size_t>(system.numParticles), storedComponents(channel));
    if (!planar.isAllocated()) return CodecResult::outOfMemory;
    const CodecResult result = planar.decode(*codec, std::as_bytes(record.compressed.span()));
    if (result == CodecResult::ok) planar.interleaveInto(wordsOf(record));
    return result;
}

/// Fills the channel's `data`, which has its size already.
CodecResult decode(ZorvaneFramePartSys& system, int channel) {
    ChannelRecord& record = system.channels[channel];
    switch (record.method) {
    case Method::raw: return copyRaw(record);
    case Method::zip:
        return inflateZip(record.compressed.data(), record.compressed.count(), record.data.data(),
                          record.data.count())
                   ? CodecResult::ok
                   : CodecResult::invalidData;
    case Method::codec:
    case Method::planarCodec: return decodeWithCodec(system, channel);
    case Method::zippedBitPlanes:
        return inflateBitPlanes(std::as_bytes(record.compressed.span()),
                                static_cast<size_t>(system.numParticles), storedComponents(channel),
                                record.data.data());
    }
    return CodecResult::invalidData;
}

void logFailure(CodecResult result, int channel, Method method) {
    if (result == CodecResult::invalidData) {
        logMessage("[ERROR] Error decompressing particle channel %d with method %d\n", channel,
                   static_cast<int>(method));
    } else if (result == CodecResult::outOfMemory) {
        logMessage("[ERROR] Out of memory decompressing particle channel %d with method %d\n", channel,
                   static_cast<int>(method));
    }
}

/// Turns the compressed bytes into `data`. The caller holds the channel's lock.
bool expand(ZorvaneFramePartSys& system, int channel, bool freeCompressed) {
    // A missing source, an unknown method or a failed allocation leaves the compressed bytes in
    // place. A failed decode clears the whole record, so `hasChannel` then answers false and the
    // same bytes are not decoded again.
    ChannelRecord& record = system.channels[channel];
    if (record.compressed.empty()) {
        logMessage("ZorvaneFramePartSys::decompressChannel failed: no compression data!\n");
        return false;
    }
    if (!isKnown(record.method)) return false;
    if (!record.data.setExactSize(channelBytes(system, channel))) {
        logFailure(CodecResult::outOfMemory, channel, record.method);
        return false;
    }

    const CodecResult result = decode(system, channel);
    if (result != CodecResult::ok) {
        logFailure(result, channel, record.method);
        record.clear();
        return false;
    }
    // From here on `data` is the only copy, unless the caller asked to keep the source.
    if (freeCompressed) record.compressed.clear();
    return true;
}

} // namespace

// The flag falls before the arrays are emptied, because whoever sees it set reads `data` without
// the lock.
void ChannelRecord::clear() {
    published.set(false);
    compressed.clear();
    data.clear();
    for (ZORUtils::ZorArray<char>& bytes : auxiliary) bytes.clear();
}

// The special members are defaulted here and not in the header, where `SGCompressor` is only
// declared: destroying the codecs' `unique_ptr`s needs the complete type. In a copy the locks and
// codecs start fresh, and in an assignment the target keeps its own.
ZorvaneFramePartSysMinimal::ZorvaneFramePartSysMinimal() = default;
ZorvaneFramePartSysMinimal::ZorvaneFramePartSysMinimal(const ZorvaneFramePartSysMinimal&) = default;
ZorvaneFramePartSysMinimal&
ZorvaneFramePartSysMinimal::operator=(ZorvaneFramePartSysMinimal&&) noexcept = default;
ZorvaneFramePartSysMinimal::~ZorvaneFramePartSysMinimal() = default;

const char* ZorvaneFramePartSysMinimal::getName() const {
    return name.ptr();
}

// Particles without positions count as none, although `numParticles` may still be above 0.
int64_t ZorvaneFramePartSysMinimal::getNumParticles() const {
    return hasChannel(ParticleChannels::position) ? numParticles : 0;
}

// This class has no means of decoding a channel; the derived class overrides this.
bool ZorvaneFramePartSysMinimal::getValue(int64_t, int, void*) {
    return false;
}

bool ZorvaneFramePartSysMinimal::hasChannel(int channel) const {
    if (!ParticleChannels::exists(channel)) return false;
    const ChannelRecord& record = channels[channel];
    // A published channel has its final data, so no lock is needed. Otherwise another thread may
    // be moving the bytes from `compressed` to `data`, and both must be looked at under the lock.
    // A channel that is still compressed counts as present, even if decoding it will fail later.
    if (record.published.get()) return !record.data.empty();
    const CriticalSectionLock lock(record.lock);
    return !record.compressed.empty() || !record.data.empty();
}

int ZorvaneFramePartSysMinimal::getChannelElementSize(int channel) const {
    return storedComponents(channel) * wordBytes;
}

ParticleChannels::Type ZorvaneFramePartSysMinimal::getChannelType(int channel) const {
    return ParticleChannels::typeOf(channel);
}

// An ID takes two words but is one 64-bit value, so it reports one component and an element size
// of 8 bytes.
int ZorvaneFramePartSysMinimal::getChannelComponents(int channel) const {
    return channel == ParticleChannels::id ? 1 : storedComponents(channel);
}

bool ZorvaneFramePartSys::decompressChannel(int channel, bool freeCompressed) {
    if (!ParticleChannels::exists(channel)) return false;
    ChannelRecord& record = channels[channel];
    const CriticalSectionLock lock(record.lock);
    // Data that is already there, whether decoded earlier or written through `allocChannelData`,
    // is only published.
    if (record.data.empty() && !expand(*this, channel, freeCompressed)) return false;
    // A channel with no bytes to hold, as with 0 particles, can be expanded successfully and still
    // stays unpublished.
    record.published.set(!record.data.empty());
    return true;
}

const float* ZorvaneFramePartSys::getChannelData(int channel, bool freeCompressed) {
    if (!ParticleChannels::exists(channel)) return nullptr;
    ChannelRecord& record = channels[channel];
    if (!record.published.get()) {
        const CriticalSectionLock lock(record.lock);
        // `hasChannel` comes first so that a channel that is merely absent does not log an error
        // about missing compression data. It and `decompressChannel` enter the same lock again, so
        // that lock must be recursive.
        if (!hasChannel(channel) || !decompressChannel(channel, freeCompressed) || record.data.empty())
            return nullptr;
    }
    // `data` may be longer than the particles need, since raw channels keep their surplus bytes,
    // but a shorter one would let callers read past its end.
    return record.data.count() >= channelBytes(*this, channel) ? wordsOf(record) : nullptr;
}

bool ZorvaneFramePartSys::getValue(int64_t particle, int channel, void* dst) {
    const float* words = ZorvaneFramePartSys::getChannelData(channel);
    if (!words || particle < 0 || particle >= numParticles) return false;
    const int components = storedComponents(channel);
    // Particle 2 of a position channel is read from words 6, 7 and 8. Copying bytes keeps integers
    // and IDs intact and asks no alignment of `dst`, which must have room for
    // `getChannelElementSize` bytes.
    for (int i = 0; i < components; ++i) {
        std::memcpy(static_cast<char*>(dst) + i * wordBytes, &words[particle * components + i], wordBytes);
    }
    return true;
}

std::span<const int64_t> ZorvaneFramePartSys::getIds() {
    const float* words = getChannelData(ParticleChannels::id);
    // A negative count would turn into a huge length in the cast below.
    if (!words || numParticles < 0) return {};
    return {reinterpret_cast<const int64_t*>(words), static_cast<size_t>(numParticles)};
}

// Thread-safe through a check without the lock and a second one under it. `getIds` takes the ID
// channel's lock while `systemLock` is held, so code that holds a channel's lock must not call
// this, or two threads could block each other.
bool ZorvaneFramePartSys::buildIdOrder() {
    if (idOrderBuilt.get()) return true;
    const CriticalSectionLock lock(systemLock);
    // Another thread may have finished the order while this one waited.
    if (idOrderBuilt.get()) return true;

    const std::span<const int64_t> ids = getIds();
    if (numParticles > 0 && ids.empty()) return false;
    // IDs that already ascend from a value of at least 0 need no index array: `idOrder` stays
    // empty and `particleAtRank` returns the rank itself.
    const bool ascending = ids.empty() ? numParticles == 0 : ids.front() >= 0 && std::ranges::is_sorted(ids);
    if (!ascending) {
        if (!idOrder.setExactSize(numParticles)) return false;
        // Starts from 0, 1, 2 and sorts these indices by the IDs they refer to. IDs 30, 10, 20
        // give the order 1, 2, 0.
        std::iota(idOrder.begin(), idOrder.end(), 0);
        idOrder.ids = ids.data();
        idOrder.sort();
    }
    // Set last, because readers that see it use `idOrder` without the lock.
    idOrderBuilt.set(true);
    return true;
}

// A binary search over ranks. With IDs 30, 10, 20 and the order 1, 2, 0, a search for 30 tries
// rank 1 (ID 20), then rank 2, and returns particle 0. If several particles share the ID, any one
// of them may be returned.
int64_t ZorvaneFramePartSys::findParticleByID(int64_t id) {
    const std::span<const int64_t> ids = getIds();
    if (ids.empty() || !buildIdOrder()) return noParticle;

    int32_t low = 0;
    // An ID that exists has a rank from `low` up to, but not including, `high`. `middle` is always
    // above `low`, so rank 0 is never tested in the loop. A search for 10 in the example ends with
    // `low` at 0 and is settled by the last line.
    for (int32_t high = numParticles; high - low > 1;) {
        const int32_t middle = std::midpoint(low, high);
        const int32_t particle = particleAtRank(middle);
        if (ids[particle] == id) return particle;
        (id < ids[particle] ? high : low) = middle;
    }
    return ids[particleAtRank(low)] == id ? particleAtRank(low) : noParticle;
}

// Both must go together: an empty `idOrder` with the flag still set would mean that the IDs
// ascend.
void ZorvaneFramePartSys::forgetIdOrder() {
    idOrder.clear();
    idOrderBuilt.set(false);
}

void ZorvaneFramePartSys::setNumParticles(int32_t count) {
    if (count == numParticles) return;
    numParticles = count;
    forgetIdOrder();
    for (int channel = 0; channel < ParticleChannels::count; ++channel) {
        // Asked before the record is cleared, since afterwards no channel would be held. Bits of
        // channels that are announced but not held, as in a header-only frame, stay set.
        if (hasChannel(channel)) channelMask &= ~(1 << channel);
        channels[channel].clear();
    }
}

float* ZorvaneFramePartSys::allocChannelData(int channel) {
    if (!ParticleChannels::exists(channel) || numParticles < 0) return nullptr;
    if (channel == ParticleChannels::id) forgetIdOrder();
    ChannelRecord& record = channels[channel];
    // The caller is about to write, so the words are not final. The next `getChannelData`
    // publishes them again.
    record.published.set(false);
    // Empty after a successful sizing means 0 particles or a channel id that has no words, such as
    // 6 or 7.
    if (!record.data.setExactSize(channelBytes(*this, channel)) || record.data.empty()) return nullptr;
    channelMask |= 1 << channel;
    return wordsOf(record);
}

bool ZorvaneFramePartSys::setChannelData(int channel, const void* source, int64_t bytes) {
    if (!ParticleChannels::exists(channel) || numParticles < 0) return false;
    ChannelRecord& record = channels[channel];
    // An existing buffer sets the length, surplus bytes included, and `source` must supply all of
    // it even when `wholeChannel` is passed.
    const int64_t length = record.data.empty() ? channelBytes(*this, channel) : record.data.count();
    if (bytes != wholeChannel && bytes != length) return false;
    if (length == 0) return true;
    if (record.data.empty() && !allocChannelData(channel)) return false;
    // An existing buffer is overwritten without passing through `allocChannelData`, so the order
    // of the old IDs has to be dropped here.
    if (channel == ParticleChannels::id) forgetIdOrder();
    std::memcpy(record.data.data(), source, static_cast<size_t>(length));
    return true;
}

// One codec for each channel lets different channels decode at the same time. Its creation is not
// guarded here; `decodeWithCodec` calls this with the channel's lock held.
ZORUtils::SGCompressor<1>* ZorvaneFramePartSys::getCodec(int channel) {
    if (!ParticleChannels::exists(channel)) return nullptr;
    if (!codecs[channel]) codecs[channel].reset(new ZORUtils::SGCompressor<1>);
    return codecs[channel].get();
}
