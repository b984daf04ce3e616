/*
 * Owns a graph of operators together with its groups and particles, and steps the simulation.
 * Operators learn of changes to groups and of the start of a frame by events that are broadcast to
 * the nodes. In a step, the nodes are marked stale and queued first, then run, and the particles
 * move last. The group list is kept numbered by position, which cloning depends on.
 */
#include "standin/particles/system.h"

#include "platform/host/hold.h"
#include "standin/particles/calculate_list.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace standin {

// Climbs from the other group to the root. A group counts as its own subgroup, so deleting by this
// test removes the group itself too; null gives false.
bool Group::IsSubGroup(const PGroup* other) const {
    for (auto* group = static_cast<const Group*>(other); group; group = group->parent)
        if (group == this) return true;
    return false;
}

class ParticleSystem::GroupListChange final : public RestoreObj {
public:
    explicit GroupListChange(ParticleSystem& system) : system(system), groups(system.listed) {}

    // Undo and redo are the same swap: the record takes the present list and the system gets the
    // stored one, ready for the next turn.
    void Restore(bool) override { Redo(); }
    void Redo() override { system.setGroups(std::exchange(groups, system.listed)); }
    int Size() const override { return sizeof(*this); }

private:
    ParticleSystem& system;
    std::vector<Group*> groups;
};

ParticleSystem::ParticleSystem() {
    listed.push_back(&everyGroup.emplace_back(u"All", nullptr));
}

ParticleSystem::~ParticleSystem() {
    // Done here while the reference list still exists, since the base class reaches it through
    // this class's overrides.
    deleteAllReferences();
}

OperatorNode& ParticleSystem::add(DynOP* op) {
    if (!op) throw std::invalid_argument("there is no operator to add");
    // The empty slot must exist first, because the reference is then set by its index.
    operators.push_back(nullptr);
    ReplaceReference(referenceCount() - 1, op);
    op->ownReference = op->GetReference(0);
    // A deque leaves its elements in place as it grows at the end, so the wires' pointers to
    // earlier nodes hold.
    return nodes.emplace_back(*op);
}

void ParticleSystem::setGroups(std::vector<Group*> groups) {
    listed = std::move(groups);
    for (int32_t index = 0; Group * group : listed) group->index = index++;
    broadcast(DynEvent::groupsChanged);
}

Group& ParticleSystem::addGroup(std::u16string name, const Group* parent) {
    Group& group = everyGroup.emplace_back(std::move(name), parent ? parent : listed.front());
    group.index = static_cast<int32_t>(listed.size());
    listed.push_back(&group);
    broadcast(DynEvent::groupAdded, static_cast<PGroup*>(&group));
    return group;
}

void ParticleSystem::deleteGroup(Group& group) {
    theHold().Begin();
    // First in, so that an undo announces the list when the operators have their groups back.
    if (RestoreObj* record = new GroupListChange(*this)) theHold().Put(record);
    GroupDeletion deletion{&group};
    // The operators hear of the deletion while the list and its indices are still as they were.
    broadcast(DynEvent::groupDeleted, &deletion);
    std::vector<Group*> left = listed;
    std::erase_if(left, [&](const Group* other) { return group.IsSubGroup(other); });
    setGroups(std::move(left));
    theHold().Accept(u"Delete Group");
}

void ParticleSystem::broadcast(DynEvent event, void* data) {
    for (OperatorNode& node : nodes) node.op.EnumDyn(&node, event, data);
}

void ParticleSystem::reset(Ticks start) {
    startTime = time = start;
    particles.all.clear();
    broadcast(DynEvent::simulationReset);
}

void ParticleSystem::step(Ticks stepTicks) {
    time += stepTicks;
    CalculateList waiting;
    // After a reset to 100, a step of 20 gives the time 120 and 20 since the start.
    DYN dyn{time, stepTicks, time - startTime, &particles, nullptr, &waiting};
    FrameBeginning beginning{time, stepTicks, &dyn};
    for (OperatorNode& node : nodes) {
        node.invalidate();
        dyn.currentNode = &node;
        // Generators sign up by themselves, and run what lies downstream of them.
        node.op.EnumDyn(&node, DynEvent::frameBegins, &beginning);
        // A node downstream of a generator is left to the generator's pass. Queued here, it could
        // run without a current particle.
        if (!node.isGenerated()) waiting.addNode(&node);
    }
    waiting.runForParticle(dyn);
    // Velocities set in this step already count, and particles born in it move and age by the full
    // step.
    particles.advance(stepTicks);
}

int ParticleSystem::EnumDyn(InOutNode*, DynEvent event, void* data) {
    if (event != DynEvent::listGroups) return 0;
    for (Group* group : listed)
        static_cast<GroupTable*>(data)->append(group, static_cast<int>(listed.size()));
    return 0;
}

RefResult ParticleSystem::NotifyRefChanged(Interval, ReferenceTarget*, PartId part, RefMessage message,
                                           bool) {
    if (message != RefMessage::groupListWanted) return RefResult::succeed;
    // The part carries the address of the request, in which the system enters itself.
    reinterpret_cast<GroupListRequest*>(part)->lister = this;
    return RefResult::stop;
}

ReferenceTarget* ParticleSystem::Clone(RemapDir& remap) {
    std::unique_ptr<ParticleSystem> copy(new ParticleSystem);
    if (!copy) return nullptr;
    for (Group* group : listed) {
        // The copy is born with its root, so only the others are added. A parent stands before its
        // children in the list, so its copy is already there at the same index.
        if (group->parent) copy->addGroup(group->groupName, copy->listed[group->parent->index]);
        remap.addCopy(group, copy->listed.back());
    }

    std::map<const OperatorNode*, OperatorNode*> copies;
    for (OperatorNode& node : nodes) {
        ReferenceTarget* op = remap.cloneReference(&node.op);
        // Returning early deletes the unfinished copy with all that it has taken on.
        if (!op) return nullptr;
        copies[&node] = &copy->add(static_cast<DynOP*>(op));
    }
    const auto copyOf = [&](const OperatorNode& node) -> OperatorNode& { return *copies[&node]; };
    // Wires wait until all nodes are copied, since a source may come later in the list than its
    // reader.
    for (const OperatorNode& node : nodes) copyOf(node).copyWires(node, copyOf);
    BaseClone(this, copy.get(), remap);
    return copy.release();
}

} // namespace standin
