#pragma once

#include "platform/host/param_block.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

/// A parameter block that is laid out by adding parameters. An unknown id or entry throws.
class ParamBlock : public IParamBlock2 {
public:
    ParamBlock() = default;
    /// An automatic block, which goes with its owner.
    explicit ParamBlock(const ParamBlockDesc2& layout);

    /// A single value starts as its default, a table empty.
    void define(const ParamDef& param);
    // These give the parameter the next free id.
    ParamId addInt(const char16_t* name, int32_t value);
    ParamId addFloat(const char16_t* name, float value);
    ParamId addTable(const char16_t* name, ParamType type);

    const ParamBlockDesc2* acquireDescriptor() override;
    void releaseDescriptor() override { --descriptorHolds; }
    int paramCount() const override { return static_cast<int>(params.size()); }
    ReferenceTarget* owner() override;

    bool isDeletedWhenUnreferenced() const override { return isAutomatic; }
    ReferenceTarget* Clone(RemapDir& remap) override;
    /// One chunk for each parameter.
    IOResult Save(ISave* file) override;
    IOResult Load(ILoad* file) override;

    int32_t getInt(ParamId id, Ticks time = 0, int index = 0) const override;
    float getFloat(ParamId id, Ticks time = 0, int index = 0) const override;
    Point3 getPoint3(ParamId id, Ticks time = 0, int index = 0) const override;
    INode* getNode(ParamId id, Ticks time = 0, int index = 0) const override;

    void setInt(ParamId id, Ticks time, int32_t value, int index = 0) override;
    void setFloat(ParamId id, Ticks time, float value, int index = 0) override;
    void setPoint3(ParamId id, Ticks time, const Point3& value, int index = 0) override;
    void setNode(ParamId id, Ticks time, INode* value, int index = 0) override;

    int count(ParamId id) const override;
    void setCount(ParamId id, int count) override;
    void insertEntries(ParamId id, int index, int count) override;
    void deleteEntries(ParamId id, int index, int count) override;

    /// How many times the descriptor has been acquired and not released.
    int descriptorHolds = 0;
    /// While this is on, setting an animatable parameter makes a key; otherwise the value holds for all
    /// times.
    bool makesKeys = false;

private:
    struct Value {
        double number = 0.0;
        Point3 point{};
        /// So that a node that has left the scene reads as null.
        uint32_t nodeHandle = 0;
    };
    /// At least one key. Values are linear between the keys, and constant beyond them.
    using Track = std::map<Ticks, Value>;
    using Entries = std::vector<Track>;
    class Change;

    ParamId add(const char16_t* name, ParamType type, bool isTable);
    size_t indexOf(ParamId id) const;
    Value read(ParamId id, Ticks time, int index) const;
    void write(ParamId id, Ticks time, int index, Value value);
    /// The entries, after the hold has had its record of them.
    Entries& edit(ParamId id);
    void announceChange();

    std::deque<std::u16string> names;
    std::vector<ParamDef> params;
    std::vector<Entries> values;
    ParamBlockDesc2 descriptor;
    bool isAutomatic = false;
    /// Undo records watch this, for they may outlive the block.
    const std::shared_ptr<ParamBlock*> self = std::make_shared<ParamBlock*>(this);
};

/// A scene object of any class with one parameter block. `Base` is Object, HostRenderer or the like.
template <typename Base>
class WithParams : public Base {
public:
    explicit WithParams(ClassId classId) : classId(classId) {}

    ClassId ClassID() const override { return classId; }
    int paramBlockCount() const override { return 1; }
    IParamBlock2* paramBlock(int index) override { return index == 0 ? &params : nullptr; }

    ParamBlock params;

private:
    ClassId classId;
};

} // namespace standin
