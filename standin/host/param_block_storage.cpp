// How a parameter block is copied, saved and loaded. A chunk holds the number of the parameter's entries and
// then, for each, the number of its keys and the keys.
#include "standin/host/param_block.h"

#include <algorithm>

namespace standin {

// Copying the values takes every key along, and a node parameter keeps its handle, so the copy
// names the same node. BaseClone then records the copy, which a second reference to this block
// will get too.
ReferenceTarget* ParamBlock::Clone(RemapDir& remap) {
    ParamBlock* copy = new ParamBlock(descriptor);
    if (!copy) return nullptr;
    copy->values = values;
    BaseClone(this, copy, remap);
    return copy;
}

IOResult ParamBlock::Save(ISave* file) {
    bool isWritten = true;
    const auto put = [&](const auto& field) {
        isWritten &= file->write(&field, sizeof field) == IOResult::ok;
    };
    for (const ParamDef& param : params) {
        const Entries& entries = values[indexOf(param.id)];
        file->beginChunk(param.id);
        put(entries.size());
        for (const Track& keys : entries) {
            put(keys.size());
            for (const auto& [time, value] : keys) {
                put(time);
                put(value);
            }
        }
        file->endChunk();
    }
    return isWritten ? IOResult::ok : IOResult::error;
}

IOResult ParamBlock::Load(ILoad* file) {
    // Reads raw bytes, so types and order must match what Save puts: size_t for both counts, then
    // Ticks and Value for each key.
    const auto get = [&](auto& field) { return file->read(&field, sizeof field) == IOResult::ok; };
    const auto getTrack = [&](Track& keys) {
        size_t keyCount = 0;
        if (!get(keyCount)) return false;
        for (Ticks time = 0; keyCount > 0; --keyCount)
            if (!get(time) || !get(keys[time])) return false;
        // A key count of 0 fails here, since a Track must hold at least one key.
        return !keys.empty();
    };
    for (; file->openChunk() == IOResult::ok; file->closeChunk()) {
        Entries entries;
        size_t entryCount = 0;
        if (!get(entryCount)) return IOResult::error;
        while (entries.size() < entryCount)
            if (!getTrack(entries.emplace_back())) return IOResult::error;
        // The old entries are replaced only once the whole chunk has been read.
        values[indexOf(static_cast<ParamId>(file->chunkId()))] = std::move(entries);
    }
    announceChange();
    return IOResult::ok;
}

} // namespace standin
