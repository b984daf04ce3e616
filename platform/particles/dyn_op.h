#pragma once

#include "platform/host/param_map.h"
#include "platform/host/tab.h"
#include "platform/particles/group.h"
#include "platform/particles/ports.h"

/// What a particle system tells or asks its parts. The comments say what the event's data points to.
enum class DynEvent : int32_t {
    groupDeleted = 1,       ///< A `GroupDeletion`.
    listGroups = 4,         ///< A `GroupTable`, to be filled with all the groups in order.
    groupsChanged = 5,      ///< Nothing.
    groupAdded = 20,        ///< The `PGroup`.
    frameBegins = 1004,     ///< A `FrameBeginning`.
    simulationReset = 1007, ///< Nothing.
    invalidate = 1013,      ///< Nothing.
    listUsedGroups = 1042,  ///< A `GroupTable`, to which each part adds the groups that it uses.
    groupReplaced = 1054,   ///< A `GroupReplacement`.
};

using GroupTable = Tab<PGroup*>;

/// The groups below this one go too.
struct GroupDeletion {
    PGroup* group;
};

struct GroupReplacement {
    PGroup* oldGroup;
    PGroup* newGroup;
};

struct FrameBeginning {
    Ticks time;
    Ticks stepTicks;
    DYN* dyn;
};

/// A part of a particle system, or the system itself.
class DynBase : public ReferenceTarget {
public:
    SuperClassId superClassId() const override { return SuperClassId::referenceTarget; }

    virtual const char16_t* name() const = 0;
    /// `node` is the part's place in the graph, or null.
    virtual int EnumDyn(InOutNode* /*node*/, DynEvent, void* /*data*/) { return 0; }

    /// Of the particle host that made the part.
    int32_t version = 607;
};

/// Travels with RefMessage::groupListWanted. A system that hears it enters itself as `lister`.
struct GroupListRequest {
    DynBase* asker = nullptr;
    DynBase* lister = nullptr;
};

enum class OperatorType : int32_t {
    standard = 0,
    /// Runs the operators after it by itself, once for each particle.
    generator = 7,
};

/// A particle operator. The operations that return an `int` answer 1 for success.
class DynOP : public DynBase {
public:
    bool isDeletedWhenUnreferenced() const override { return true; }

    /// Whether the node gets an "On" input before its "Time" input.
    virtual int AutoOnOffInput() const { return 1; }
    virtual int InitInOutputs(InOutNode* node) = 0;
    /// Null for a port that does not exist.
    virtual const char16_t* GetInOutputName(InOutNode* node, int index, bool isInput) const = 0;
    /// The operator that takes this one's place when an old scene is loaded, or null.
    virtual DynOP* Convert() { return nullptr; }
    /// An input has changed. By default the node signs up with the step's list and passes the news on.
    virtual int SetInReCalculate(int input, InOutNode* node, DYN& dyn);
    /// Writes output `index` to `value`, or for a negative index does the operator's work.
    virtual int Calculate(int index, void* value, InOutNode* node, DYN& dyn) = 0;
    virtual OperatorType Type() const { return OperatorType::standard; }

    /// When the host last calculated the operator and last read its outputs.
    std::array<Ticks, 2> cachedTimes = {noTime, noTime};
    /// The target whose changes make those times void. The host chooses it.
    ReferenceTarget* ownReference = nullptr;
};

/// The panel in which operators show their rollouts. May be null, as may `editor`.
IRendParams* GetRightIRendParams(IObjParam* editor);
