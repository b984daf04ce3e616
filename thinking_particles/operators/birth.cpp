/*
 * Defines the Birth operator's ports and descriptor and manages its state outside the birth
 * calculation itself. The constructor fills the default curves, Save and Load carry the particle
 * group by reference id, and EnumDyn reacts to the host's events. Those events keep the plain
 * group pointer valid and reset the birth counters, per frame and per simulation. The operator
 * also signs up with the host's calculate list, at each frame's beginning and whenever
 * SetInReCalculate is called.
 */
#include "thinking_particles/operators/birth.h"

#include "foundation/zorutils/ui/vec2f.h"
#include "platform/host/hold.h"
#include "thinking_particles/resources/ids.h"

namespace {

constexpr const char16_t* automaticInputs[] = {u"Time"};

// Follows the order of the Input enum, where the automatic Time input comes first: Time is 0, On
// is 1, Particle is 2. A port added or moved here needs the same change there.
constexpr PortDef inputPorts[] = {
    {u"On", PortType::onOff},
    {u"Particle", PortType::particle},
    {u"Position", PortType::position},
    {u"Birth Rate", PortType::real},
    {u"Seed", PortType::integer},
    {u"Lifespan", PortType::integer},
    {u"Lifespan Variation", PortType::real},
    {u"Size", PortType::real},
    {u"Size Variation", PortType::real},
    {u"Mass", PortType::real},
    {u"Mass Variation", PortType::real},
};

// Same order as the Output enum.
constexpr PortDef outputPorts[] = {
    {u"*Born Particle", PortType::particle, PortStyle::output},
    {u"*Particle Frame Counter", PortType::integer, PortStyle::output},
    {u"*Particle Animation Counter", PortType::integer, PortStyle::output},
};

/// Each holds one 32-bit number.
enum class Chunk : uint16_t { version = 1, group = 2 };

IOResult writeChunk(ISave& file, Chunk id, int32_t value) {
    file.beginChunk(uint16_t(id));
    // The result is held back so that the chunk is closed even when the write fails.
    const IOResult result = file.write(&value, sizeof value);
    file.endChunk();
    return result;
}

/// Undoes a change of an operator's group.
class TP_GroupRestore final : public RestoreObj {
public:
    // Copies the group as it is now, so the record must be made before the change. It refers to
    // the operator's own pointer, which must outlive it.
    explicit TP_GroupRestore(PGroup*& group) : group(group), saved(group) {}

    void Restore(bool isUndo) override {
        if (isUndo) std::swap(group, saved);
    }
    // Swapping serves both directions. After group A is deleted the record holds A and the
    // operator null; undo exchanges them, and redo exchanges them back.
    void Redo() override { std::swap(group, saved); }
    int Size() const override { return accountedBytes; }

private:
    static constexpr int accountedBytes = 40;

    PGroup*& group;
    PGroup* saved;
};

void signUp(InOutNode* node, DYN& dyn) {
    if (dyn.calculateList) dyn.calculateList->addNode(node);
}

} // namespace

ThinkingParticleBirth::Descriptor ThinkingParticleBirth::descriptor({
    .name = u"Zorvane TP Birth",
    .internalName = u"OP_ZorvaneTPBirth",
    .classId = {0x752a4041, 0xb72d7b7f},
    .parameters = {.blockId = 0x1234,
                   .params = BirthParam::definitions(),
                   .name = u"TP particle birth desc",
                   .rollout = {IDD_BIRTH, rolloutProcedure()}},
    .automaticInputs = automaticInputs,
    .inputs = inputPorts,
    .outputs = outputPorts,
});

ThinkingParticleBirth::ThinkingParticleBirth() : SimulatorOperator(descriptor) {
    // Without a parameter block there are no curve tables to fill.
    if (!pblock) return;
    for (const BirthCurve& curve : birthCurves) resetDiagram(curve);
}

ThinkingParticleBirth::~ThinkingParticleBirth() {
    closeRollout();
    leaveRollout();
    if (calculateList) calculateList->DeleteThis();
}

void ThinkingParticleBirth::resetDiagram(const BirthCurve& curve) {
    // In tenths of the channel's typical range.
    constexpr ZORUtils::Vec2f hill[] = {{3.75f, 0}, {4, 0},     {4.25f, 0}, {4.75f, 1}, {5, 1},
                                        {5.25f, 1}, {5.75f, 0}, {6, 0},     {6.25f, 0}};
    // For temperature the range is 1800 and a tenth is 180, so the knots lie at 720, 900 and 1080,
    // and the chance rises from 0 to 1 at 900 and falls back to 0.
    const float tenth = 0.1f * curve.typicalRange;
    // Emptying the table drops the animation of its old entries.
    pblock->setCount(curve.points, 0);
    pblock->setCount(curve.points, int(std::size(hill)));
    // Nine entries make three triplets of in-handle, knot and out-handle. The third component is
    // unused and stays 0.
    for (int i = 0; const auto& [x, y] : hill) pblock->setPoint3(curve.points, 0, {x * tenth, y, 0.0f}, i++);
}

void ThinkingParticleBirth::BeginEditParams(IObjParam* editor, Flags<EditFlag> flags, Animatable* previous) {
    SimulatorOperator::BeginEditParams(editor, flags, previous);
    // The base call comes first because paramMap tells whether a rollout now exists.
    if (paramMap) enterRollout();
}

void ThinkingParticleBirth::EndEditParams(IObjParam* editor, Flags<EditFlag> flags, Animatable* next) {
    SimulatorOperator::EndEditParams(editor, flags, next);
    // A map that is still there after the base call means that the rollout stays open, so it is
    // not left yet.
    if (!paramMap) leaveRollout();
}

IOResult ThinkingParticleBirth::Save(ISave* file) {
    const IOResult result = writeChunk(*file, Chunk::version, version);
    // Without a group no group chunk is written, and loading then leaves the pointer null.
    if (result != IOResult::ok || !group) return result;
    return writeChunk(*file, Chunk::group, file->referenceId(group));
}

IOResult ThinkingParticleBirth::Load(ILoad* file) {
    IOResult result = IOResult::ok;
    while ((result = file->openChunk()) == IOResult::ok) {
        result = loadChunk(*file);
        // Closed before the result is looked at, so a failed chunk does not stay open.
        file->closeChunk();
        if (result != IOResult::ok) return result;
    }
    // Running out of chunks is the normal way to finish; any other result is passed on as a
    // failure.
    return result == IOResult::end ? IOResult::ok : result;
}

IOResult ThinkingParticleBirth::loadChunk(ILoad& file) {
    const auto id = Chunk(file.chunkId());
    // An unknown chunk fails the whole load, so a new kind of chunk must be added here as well as
    // in Save.
    if (id != Chunk::version && id != Chunk::group) return IOResult::error;
    int32_t value = 0;
    const IOResult result = file.read(&value, sizeof value);
    // The file holds an id and not a pointer. The group may not be loaded yet, so the host fills
    // in the pointer later.
    if (result == IOResult::ok && id == Chunk::group) file.recordBackpatch(value, TargetPointer(group));
    return result;
}

ThinkingParticleBirth* ThinkingParticleBirth::Clone(RemapDir& remap) {
    auto* copy = static_cast<ThinkingParticleBirth*>(SimulatorOperator::Clone(remap));
    // The copy should join the clone of the group if that is cloned too, which the remapping
    // settles.
    if (copy && group) remap.patchPointer(TargetPointer(copy->group), group);
    return copy;
}

int ThinkingParticleBirth::EnumDyn(InOutNode*, DynEvent event, void* data) {
    // The event decides what data points to, so each case must cast to the type that belongs to
    // its event.
    switch (event) {
    case DynEvent::groupDeleted: onGroupDeleted(*static_cast<GroupDeletion*>(data)->group); break;
    case DynEvent::groupAdded:
        // An operator without a group adopts the first one that is added; an existing choice is
        // kept.
        if (!group) group = static_cast<PGroup*>(data);
        refreshGroupList();
        break;
    case DynEvent::groupsChanged: refreshGroupList(); break;
    case DynEvent::groupReplaced:
        if (const auto& change = *static_cast<GroupReplacement*>(data); group == change.oldGroup)
            group = change.newGroup;
        break;
    case DynEvent::listUsedGroups:
        if (group) static_cast<GroupTable*>(data)->append(group, /*growthStep=*/10);
        break;
    case DynEvent::frameBegins: {
        DYN& dyn = *static_cast<FrameBeginning*>(data)->dyn;
        // Restarts with each frame, whereas animationCounter runs on until the simulation is
        // reset.
        frameCounter = 0;
        signUp(dyn.currentNode, dyn);
        break;
    }
    case DynEvent::simulationReset:
        animationCounter = 0;
        random.restart();
        break;
    case DynEvent::invalidate: voidCachedTimes(); break;
    default: break;
    }
    return 0;
}

void ThinkingParticleBirth::onGroupDeleted(const PGroup& deleted) {
    // Deleting a group above the operator's own also counts, since its subgroups go with it.
    if (!group || !deleted.IsSubGroup(group)) return;
    if (theHold().Holding()) {
        // Must be recorded before the pointer is cleared, or undo would bring back null.
        if (RestoreObj* record = new TP_GroupRestore(group)) theHold().Put(record);
    }
    group = nullptr;
}

int ThinkingParticleBirth::SetInReCalculate(int, InOutNode* node, DYN& dyn) {
    signUp(node, dyn);
    return 1;
}
