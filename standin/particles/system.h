#pragma once

#include "standin/particles/operator_node.h"
#include "standin/particles/particles.h"

#include <deque>

namespace standin {

class Group final : public PGroup {
public:
    Group(std::u16string name, const Group* parent) : groupName(std::move(name)), parent(parent) {}

    const char16_t* name() const override { return groupName.c_str(); }
    bool IsSubGroup(const PGroup* other) const override;

    const std::u16string groupName;
    /// Null for the root.
    const Group* const parent;
};

/// A graph of operators, which are its references, with the groups and the particles that they work on.
class ParticleSystem final : public DynBase {
public:
    /// It starts with the root group.
    ParticleSystem();
    ~ParticleSystem() override;

    /// The system owns the operator from here on. Null throws.
    OperatorNode& add(DynOP* op);
    OperatorNode& node(int index) { return nodes.at(index); }

    /// Below the root, without a `parent`.
    Group& addGroup(std::u16string name, const Group* parent = nullptr);
    /// Deletes the groups below it too, as one undo step.
    void deleteGroup(Group& group);
    /// The root comes first.
    const std::vector<Group*>& groups() const { return listed; }

    /// Sends an event to every operator.
    void broadcast(DynEvent event, void* data = nullptr);
    /// Starts the simulation again at `start`, without particles.
    void reset(Ticks start = 0);
    /// Moves the time on, runs the operators at the new time and then moves the particles.
    void step(Ticks stepTicks);

    const char16_t* name() const override { return u"Particle System"; }
    int EnumDyn(InOutNode*, DynEvent event, void* data) override;
    int referenceCount() const override { return static_cast<int>(operators.size()); }
    ReferenceTarget* GetReference(int index) override { return operators.at(index); }
    void SetReference(int index, ReferenceTarget* target) override { operators.at(index) = target; }
    RefResult NotifyRefChanged(Interval, ReferenceTarget*, PartId part, RefMessage message, bool) override;
    /// Copies the groups and the graph, but no particles.
    ReferenceTarget* Clone(RemapDir& remap) override;

    Particles particles;

private:
    class GroupListChange;

    void setGroups(std::vector<Group*> groups);

    std::vector<ReferenceTarget*> operators;
    std::deque<OperatorNode> nodes;
    /// Deleted groups stay here, for undo.
    std::deque<Group> everyGroup;
    std::vector<Group*> listed;
    Ticks startTime = 0;
    Ticks time = 0;
};

} // namespace standin
