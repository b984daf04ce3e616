/*
 * Stores parameters as tracks of values keyed by time, and tells the block's dependents of each
 * change. A parameter has the same position in `params` and `values`, where it has a list of
 * entries: one for a plain parameter, any number for a table. Getters go through `read`, which
 * blends neighbouring keys. Changes go through `edit`, which hands the old entries to the undo
 * history if an edit is open, and end with `announceChange`.
 */
#include "standin/host/param_block.h"

#include "platform/host/core.h"
#include "platform/host/hold.h"

#include <algorithm>
#include <stdexcept>

// Gives the position in `params`, which need not equal the parameter's id, or -1 for an unknown
// name.
int ParamBlockDesc2::NameToIndex(const char16_t* name) const {
    const auto named = [name](const ParamDef& param) { return std::u16string_view(param.name) == name; };
    const auto found = std::ranges::find_if(params, named);
    return found == params.end() ? -1 : static_cast<int>(found - params.begin());
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) const {
    if (const ParamBlockDesc2* layout = blockDescription())
        owner->ReplaceReference(layout->reference, new standin::ParamBlock(*layout));
}

namespace standin {
namespace {

void require(bool condition, const char* complaint) {
    if (!condition) throw std::out_of_range(complaint);
}

} // namespace

/// One parameter as it was before a change.
class ParamBlock::Change final : public RestoreObj {
public:
    // Copies the entries as they are, so it has to be made before the change.
    Change(ParamBlock& changed, size_t position)
        : block(changed.self), position(position), entries(changed.values[position]) {}

    // Undo and redo are the same swap. After a change from 1 to 2 the record holds 1; restoring
    // puts 1 into the block and leaves 2 here for the redo.
    void Restore(bool) override { Redo(); }
    void Redo() override {
        // The history may outlive the block, and the record then does nothing.
        const auto alive = block.lock();
        if (!alive) return;
        (*alive)->values[position].swap(entries);
        (*alive)->announceChange();
    }
    int Size() const override { return sizeof(*this); }

private:
    std::weak_ptr<ParamBlock*> block;
    size_t position;
    Entries entries;
};

ParamBlock::ParamBlock(const ParamBlockDesc2& layout) : descriptor(layout), isAutomatic(true) {
    for (const ParamDef& param : layout.params) define(param);
}

// The first dependent that is itself a target counts as the owner; the others are passed over.
ReferenceTarget* ParamBlock::owner() {
    DependentIterator dependents(*this);
    while (ReferenceMaker* dependent = dependents.next())
        if (ReferenceTarget* target = dependent->asTarget()) return target;
    return nullptr;
}

void ParamBlock::define(const ParamDef& param) {
    params.push_back(param);
    // Points the name at the block's own copy, so that the caller's string need not last.
    params.back().name = names.emplace_back(param.name).c_str();
    // A table starts without entries. Each track starts with a key at time 0, because `read`
    // relies on there being at least one.
    values.emplace_back(param.isTable ? 0 : 1, Track{{0, {.number = param.defaultValue}}});
    // Renewed after each addition, so that the descriptor covers the new parameter.
    descriptor.params = params;
}

ParamId ParamBlock::add(const char16_t* name, ParamType type, bool isTable) {
    // One above the highest id, so it is new even where ids have gaps: after 0 and 3 comes 4.
    const auto id =
        static_cast<ParamId>(params.empty() ? 0 : std::ranges::max(params, {}, &ParamDef::id).id + 1);
    define({id, name, type, isTable});
    return id;
}

ParamId ParamBlock::addInt(const char16_t* name, int32_t value) {
    const ParamId id = add(name, ParamType::integer, false);
    setInt(id, 0, value);
    return id;
}

ParamId ParamBlock::addFloat(const char16_t* name, float value) {
    const ParamId id = add(name, ParamType::real, false);
    setFloat(id, 0, value);
    return id;
}

ParamId ParamBlock::addTable(const char16_t* name, ParamType type) {
    return add(name, type, true);
}

const ParamBlockDesc2* ParamBlock::acquireDescriptor() {
    ++descriptorHolds;
    return &descriptor;
}

// Throws for an unknown id, so callers can use the position unchecked.
size_t ParamBlock::indexOf(ParamId id) const {
    const auto found = std::ranges::find(params, id, &ParamDef::id);
    require(found != params.end(), "the block has no such parameter");
    return found - params.begin();
}

ParamBlock::Value ParamBlock::read(ParamId id, Ticks time, int index) const {
    const Track& keys = values[indexOf(id)].at(index);
    // The first key later than `time`; a key at exactly `time` is thus the one before it. With 10
    // at time 0 and 20 at time 100, time 25 has a share of 0.25 and reads 12.5.
    const auto after = keys.upper_bound(time);
    // Before the first key its value holds, and after the last key the last one's does.
    if (after == keys.begin()) return after->second;
    const auto& [start, from] = *std::prev(after);
    if (after == keys.end()) return from;
    const auto& [end, to] = *after;
    const double share = (double(time) - start) / (double(end) - start);
    // Handles cannot be blended, so the node stays that of the earlier key until the next one is
    // reached.
    return {std::lerp(from.number, to.number, share), mix(from.point, to.point, float(share)),
            from.nodeHandle};
}

ParamBlock::Entries& ParamBlock::edit(ParamId id) {
    const size_t position = indexOf(id);
    // Recorded before the caller gets the entries to change. Outside an edit there is no record,
    // and the change cannot be undone.
    if (RestoreObj* record = theHold().Holding() ? new Change(*this, position) : nullptr)
        theHold().Put(record);
    return values[position];
}

void ParamBlock::write(ParamId id, Ticks time, int index, Value value) {
    const ParamDef& param = params[indexOf(id)];
    // Out of range numbers are moved to the nearest limit, not refused: 1.5 in a range from 0 to 1
    // is stored as 1.
    value.number = std::clamp(value.number, param.range.low, param.range.high);
    Track& keys = edit(id).at(index);
    // With keys being made, the value joins the others on the track or replaces the one at the
    // same time. Otherwise it replaces the whole track, and its single key holds for all times.
    if (makesKeys && param.isAnimatable) {
        keys[time] = value;
    } else {
        keys = {{0, value}};
    }
    announceChange();
}

void ParamBlock::announceChange() {
    notifyDependents(Interval::forever(), allParts, RefMessage::change);
}

int32_t ParamBlock::getInt(ParamId id, Ticks time, int index) const {
    return saturateToInt(read(id, time, index).number);
}

float ParamBlock::getFloat(ParamId id, Ticks time, int index) const {
    return static_cast<float>(read(id, time, index).number);
}

Point3 ParamBlock::getPoint3(ParamId id, Ticks time, int index) const {
    return read(id, time, index).point;
}

INode* ParamBlock::getNode(ParamId id, Ticks time, int index) const {
    // The block keeps a handle instead of a pointer, and looks the node up at each read.
    return hostCore().nodeByHandle(read(id, time, index).nodeHandle);
}

void ParamBlock::setInt(ParamId id, Ticks time, int32_t value, int index) {
    write(id, time, index, {.number = static_cast<double>(value)});
}

void ParamBlock::setFloat(ParamId id, Ticks time, float value, int index) {
    write(id, time, index, {.number = value});
}

void ParamBlock::setPoint3(ParamId id, Ticks time, const Point3& value, int index) {
    write(id, time, index, {.point = value});
}

void ParamBlock::setNode(ParamId id, Ticks time, INode* value, int index) {
    const PBValidator* validator = params[indexOf(id)].validator;
    // A refused node leaves the old value in place, without notice or undo record. Null skips the
    // validator, so the parameter can always be cleared, which stores handle 0.
    if (value && validator && !validator->accepts(value)) return;
    write(id, time, index, {.nodeHandle = value ? value->handle() : 0});
}

int ParamBlock::count(ParamId id) const {
    return static_cast<int>(values[indexOf(id)].size());
}

void ParamBlock::setCount(ParamId id, int count) {
    require(count >= 0, "a table cannot have a negative size");
    // Shrinking drops entries from the end, and growing adds entries with one key at time 0.
    edit(id).resize(count, Track{{0, {}}});
    announceChange();
}

void ParamBlock::insertEntries(ParamId id, int index, int count) {
    Entries& table = edit(id);
    // An index equal to the table's size is allowed and appends.
    require(index >= 0 && count >= 0 && index <= std::ssize(table), "inserting outside the table");
    table.insert(table.begin() + index, count, Track{{0, {}}});
    announceChange();
}

void ParamBlock::deleteEntries(ParamId id, int index, int count) {
    Entries& table = edit(id);
    // The stretch has to lie within the table: from four entries, index 1 and count 2 leave the
    // first and the last.
    require(index >= 0 && count >= 0 && index + count <= std::ssize(table), "deleting outside the table");
    table.erase(table.begin() + index, table.begin() + index + count);
    announceChange();
}

} // namespace standin
