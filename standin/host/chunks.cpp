/*
 * Keeps the chunks of a scene file in memory, for a writer that appends to the chunk begun last
 * and a reader that takes them in order. Pointers to objects are stored as numbers, which
 * `patchPointers` turns back into pointers at the end of loading.
 */
#include "standin/host/chunks.h"

#include <algorithm>

namespace standin {

void ChunkWriter::beginChunk(uint16_t id) {
    chunks.push_back({id, {}});
    isChunkOpen = true;
}

IOResult ChunkWriter::write(const void* bytes, size_t size) {
    // Checked before anything changes: with room for 10 bytes, a write of 12 fails and one of 10
    // still fits afterwards.
    if (!isChunkOpen || size > room) return IOResult::error;
    room -= size;
    chunks.back().bytes.append(static_cast<const char*>(bytes), size);
    return IOResult::ok;
}

int32_t ChunkWriter::referenceId(ReferenceTarget* target) {
    // A target that is not found gets the number one past the last, which is its place once it is
    // appended.
    const auto id = static_cast<int32_t>(std::ranges::find(objects, target) - objects.begin());
    if (id == std::ssize(objects)) objects.push_back(target);
    return id;
}

IOResult ChunkReader::openChunk() {
    position = 0;
    return current < chunks.size() ? IOResult::ok : IOResult::end;
}

IOResult ChunkReader::read(void* bytes, size_t size) {
    const std::string& stored = chunks.at(current).bytes;
    // `position` never passes the stored size, so this difference cannot wrap, as the sum of
    // `position` and a huge `size` could.
    if (size > stored.size() - position) return IOResult::error;
    position += stored.copy(static_cast<char*>(bytes), size, position);
    return IOResult::ok;
}

void ChunkReader::recordBackpatch(int32_t referenceId, TargetPointer pointer) {
    waiting.emplace_back(referenceId, pointer);
}

void ChunkReader::patchPointers(const ObjectDirectory& objects) {
    // The list is emptied as it is taken, so a second call sets nothing twice. A number outside
    // the directory, such as -1, gives a null pointer.
    for (const auto& [id, pointer] : std::exchange(waiting, {}))
        pointer.set(id >= 0 && id < std::ssize(objects) ? objects[id] : nullptr);
}

} // namespace standin
