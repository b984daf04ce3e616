#pragma once

#include <cstddef>
#include <cstdint>

class ReferenceTarget;

enum class IOResult : int32_t { ok = 0, end = 1, error = 2 };

/// A pointer to a scene object that is no reference, for the host to fill in once that object exists.
class TargetPointer {
public:
    template <typename Target>
    explicit TargetPointer(Target*& pointer)
        : place(&pointer), store([](void* at, ReferenceTarget* target) {
              *static_cast<Target**>(at) = static_cast<Target*>(target);
          }) {}

    void set(ReferenceTarget* target) const { store(place, target); }

private:
    void* place;
    void (*store)(void*, ReferenceTarget*);
};

/// Writes one object's chunks to a scene file.
class ISave {
public:
    virtual void beginChunk(uint16_t id) = 0;
    virtual IOResult write(const void* bytes, size_t size) = 0;
    virtual void endChunk() = 0;
    /// The number by which the file knows an object.
    virtual int32_t referenceId(ReferenceTarget* target) = 0;

protected:
    ~ISave() = default;
};

/// Reads one object's chunks from a scene file.
class ILoad {
public:
    /// IOResult::end after the last chunk.
    virtual IOResult openChunk() = 0;
    virtual uint16_t chunkId() const = 0;
    virtual IOResult read(void* bytes, size_t size) = 0;
    virtual void closeChunk() = 0;
    /// When the whole file is read, `pointer` gets the object with that number, or null without one.
    virtual void recordBackpatch(int32_t referenceId, TargetPointer pointer) = 0;

protected:
    ~ILoad() = default;
};
