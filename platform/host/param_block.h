#pragma once

#include "platform/host/reference.h"

#include <array>
#include <span>

class INode;
class ParamMap2UserDlgProc;

using ParamId = int16_t;

enum class ParamType { integer, real, point3, node };

/// Decides which nodes a parameter takes.
class PBValidator {
public:
    virtual bool accepts(INode* node) const = 0;

protected:
    ~PBValidator() = default;
};

/// The controls of a rollout that the host ties to a parameter.
struct ParamControls {
    /// Spinners scale their steps to the value.
    enum class Kind { none, pickButton, checkBox, spinner, radioButtons, comboBox };

    Kind kind = Kind::none;
    /// A spinner has an edit box and arrows, and a choice two buttons. The others have one control.
    std::array<int, 2> ids = {};
    /// The string resources that a combo box lists.
    std::span<const int> items = {};
};

struct ParamRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

/// One parameter of a block: a single value, or a table of them.
struct ParamDef {
    ParamId id;
    const char16_t* name;
    ParamType type;
    bool isTable = false;
    bool isAnimatable = false;
    /// Of a number.
    double defaultValue = 0.0;
    ParamRange range = {};
    const PBValidator* validator = nullptr;
    ParamControls controls = {};
    /// The string resource that names the parameter to the user, or 0.
    int displayName = 0;
};

/// The dialog resource that shows a block, and what handles the controls that the host does not.
struct RolloutDesc {
    int dialog = 0;
    ParamMap2UserDlgProc* procedure = nullptr;
};

/// The layout of a parameter block.
struct ParamBlockDesc2 {
    int32_t blockId = 0;
    std::span<const ParamDef> params;
    const char16_t* name = u"";
    /// Which of its owner's references an automatic block becomes.
    int reference = 0;
    RolloutDesc rollout = {};

    /// Where the parameter with that name lies in `params`, or -1.
    int NameToIndex(const char16_t* name) const;
};

/// The parameter values of a scene object. `index` picks the entry of a table, and must exist. A change
/// sends RefMessage::change to the block's dependents, and can be undone if the hold is holding.
class IParamBlock2 : public ReferenceTarget {
public:
    /// Hand it back with releaseDescriptor().
    virtual const ParamBlockDesc2* acquireDescriptor() = 0;
    virtual void releaseDescriptor() = 0;
    /// May be smaller than the descriptor's count, for a block that an older version stored.
    virtual int paramCount() const = 0;
    /// The object that refers to the block, or null.
    virtual ReferenceTarget* owner() = 0;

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
