#pragma once

#include "platform/host/scene_file.h"

#include <string>
#include <utility>
#include <vector>

namespace standin {

/// A piece of what an object stores in a scene file.
struct Chunk {
    uint16_t id;
    std::string bytes;

    bool operator==(const Chunk&) const = default;
};

/// The objects of a scene file, by their numbers.
using ObjectDirectory = std::vector<ReferenceTarget*>;

class ChunkWriter final : public ISave {
public:
    void beginChunk(uint16_t id) override;
    IOResult write(const void* bytes, size_t size) override;
    void endChunk() override { isChunkOpen = false; }
    /// Adds the object to `objects` unless it is there.
    int32_t referenceId(ReferenceTarget* target) override;

    std::vector<Chunk> chunks;
    ObjectDirectory objects;
    /// The bytes that the disk still has room for.
    size_t room = SIZE_MAX;

private:
    bool isChunkOpen = false;
};

/// Reading past the end of a chunk is an error.
class ChunkReader final : public ILoad {
public:
    explicit ChunkReader(std::vector<Chunk> stored) : chunks(std::move(stored)) {}

    IOResult openChunk() override;
    uint16_t chunkId() const override { return chunks.at(current).id; }
    IOResult read(void* bytes, size_t size) override;
    void closeChunk() override { ++current; }
    void recordBackpatch(int32_t referenceId, TargetPointer pointer) override;

    /// Ends the loading: fills in the pointers that wait for `objects`.
    void patchPointers(const ObjectDirectory& objects);

private:
    std::vector<Chunk> chunks;
    size_t current = 0;
    size_t position = 0;
    std::vector<std::pair<int32_t, TargetPointer>> waiting;
};

} // namespace standin
