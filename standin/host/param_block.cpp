#include "standin/host/param_block.h"

#include <algorithm>
#include <stdexcept>

int ParamBlockDesc2::NameToIndex(const char16_t* name) const {
    const auto named = [name](const ParamDef& param) { return std::u16string_view(param.name) == name; };
    const auto found = std::ranges::find_if(params, named);
    return found == params.end() ? -1 : static_cast<int>(found - params.begin());
}

namespace standin {
namespace {

void require(bool condition, const char* complaint) {
    if (!condition) throw std::out_of_range(complaint);
}

} // namespace

void ParamBlock::define(const ParamDef& param) {
    params.push_back(param);
    params.back().name = names.emplace_back(param.name).c_str();
    values.emplace_back(param.isTable ? 0 : 1);
    descriptor.params = params;
}

ParamId ParamBlock::add(const char16_t* name, ParamType type, bool isTable) {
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

size_t ParamBlock::indexOf(ParamId id) const {
    const auto found = std::ranges::find(params, id, &ParamDef::id);
    require(found != params.end(), "the block has no such parameter");
    return found - params.begin();
}

const ParamBlock::Value& ParamBlock::read(ParamId id, int index) const {
    return values[indexOf(id)].at(index);
}

void ParamBlock::write(ParamId id, int index, const Value& value) {
    values[indexOf(id)].at(index) = value;
    announceChange();
}

void ParamBlock::announceChange() {
    notifyDependents(Interval::forever(), allParts, RefMessage::change);
}

int32_t ParamBlock::getInt(ParamId id, Ticks, int index) const {
    return saturateToInt(read(id, index).number);
}

float ParamBlock::getFloat(ParamId id, Ticks, int index) const {
    return static_cast<float>(read(id, index).number);
}

Point3 ParamBlock::getPoint3(ParamId id, Ticks, int index) const {
    return read(id, index).point;
}

INode* ParamBlock::getNode(ParamId id, Ticks, int index) const {
    return read(id, index).node;
}

void ParamBlock::setInt(ParamId id, Ticks, int32_t value, int index) {
    write(id, index, {.number = static_cast<double>(value)});
}

void ParamBlock::setFloat(ParamId id, Ticks, float value, int index) {
    write(id, index, {.number = value});
}

void ParamBlock::setPoint3(ParamId id, Ticks, const Point3& value, int index) {
    write(id, index, {.point = value});
}

void ParamBlock::setNode(ParamId id, Ticks, INode* value, int index) {
    write(id, index, {.node = value});
}

int ParamBlock::count(ParamId id) const {
    return static_cast<int>(values[indexOf(id)].size());
}

void ParamBlock::setCount(ParamId id, int count) {
    require(count >= 0, "a table cannot have a negative size");
    values[indexOf(id)].resize(count);
    announceChange();
}

void ParamBlock::insertEntries(ParamId id, int index, int count) {
    std::vector<Value>& table = values[indexOf(id)];
    require(index >= 0 && count >= 0 && index <= std::ssize(table), "inserting outside the table");
    table.insert(table.begin() + index, count, Value{});
    announceChange();
}

void ParamBlock::deleteEntries(ParamId id, int index, int count) {
    std::vector<Value>& table = values[indexOf(id)];
    require(index >= 0 && count >= 0 && index + count <= std::ssize(table), "deleting outside the table");
    table.erase(table.begin() + index, table.begin() + index + count);
    announceChange();
}

} // namespace standin
