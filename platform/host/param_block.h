#pragma once

#include "platform/host/reference.h"

#include <span>

class INode;

using ParamId = int16_t;

enum class ParamType { integer, real, point3, node };

/// One parameter of a block: a single value, or a table of them.
struct ParamDef {
    ParamId id;
    const char16_t* name;
    ParamType type;
    bool isTable = false;
};

/// The layout of a parameter block.
struct ParamBlockDesc2 {
    int32_t blockId = 0;
    std::span<const ParamDef> params;

    /// Where the parameter with that name lies in `params`, or -1.
    int NameToIndex(const char16_t* name) const;
};

/// The parameter values of a scene object. `index` picks the entry of a table, and must exist. A change
/// sends RefMessage::change to the block's dependents.
class IParamBlock2 : public ReferenceTarget {
public:
    /// Hand it back with releaseDescriptor().
    virtual const ParamBlockDesc2* acquireDescriptor() = 0;
    virtual void releaseDescriptor() = 0;
    /// May be smaller than the descriptor's count, for a block that an older version stored.
    virtual int paramCount() const = 0;

    virtual int32_t getInt(ParamId id, Ticks time = 0, int index = 0) const = 0;
    virtual float getFloat(ParamId id, Ticks time = 0, int index = 0) const = 0;
    virtual Point3 getPoint3(ParamId id, Ticks time = 0, int index = 0) const = 0;
    virtual INode* getNode(ParamId id, Ticks time = 0, int index = 0) const = 0;

    virtual void setInt(ParamId id, Ticks time, int32_t value, int index = 0) = 0;
    virtual void setFloat(ParamId id, Ticks time, float value, int index = 0) = 0;
    virtual void setPoint3(ParamId id, Ticks time, const Point3& value, int index = 0) = 0;
    virtual void setNode(ParamId id, Ticks time, INode* value, int index = 0) = 0;

    /// The number of entries of a table.
    virtual int count(ParamId id) const = 0;
    /// New entries are zero.
    virtual void setCount(ParamId id, int count) = 0;
    /// Puts `count` entries of zero before entry `index`, which may also be the end.
    virtual void insertEntries(ParamId id, int index, int count) = 0;
    virtual void deleteEntries(ParamId id, int index, int count) = 0;
};

/// Holds the descriptor of a block for the length of a scope. The block may be null.
class DescriptorScope {
public:
    explicit DescriptorScope(IParamBlock2* block)
        : block(block), descriptor(block ? block->acquireDescriptor() : nullptr) {}
    DescriptorScope(const DescriptorScope&) = delete;
    ~DescriptorScope() {
        if (block) block->releaseDescriptor();
    }

    const ParamBlockDesc2* get() const { return descriptor; }

private:
    IParamBlock2* block;
    const ParamBlockDesc2* descriptor;
};
