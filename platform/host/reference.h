#pragma once

#include "platform/host/animatable.h"
#include "platform/host/scene_file.h"

class ReferenceTarget;
class RemapDir;
/// The host's record of what one object refers to, and of what refers to it.
struct ReferenceLinks;

enum class RefMessage : uint32_t {
    targetDeleted = 0x20,
    change = 0x50,
    /// Sent to a target itself after it lost a dependent.
    dependentRemoved = 0x103,
    /// From a particle operator to its system. The part points to a `GroupListRequest`.
    groupListWanted = 0x10800,
};

enum class RefResult : int32_t {
    fail = 0,
    succeed = 1,
    /// The message goes no further than this object.
    stop = 3,
    /// The answer to targetDeleted that asks the host to delete this object too.
    deleteMe = 5,
};

/// Which parts of a target a message is about. Some messages pass a pointer in it.
using PartId = uintptr_t;
inline constexpr PartId allParts = ~PartId{0};

/// An object that refers to others by numbered references, and hears of their changes.
class ReferenceMaker : public Animatable {
public:
    ReferenceMaker();
    /// Withdraws from the targets that it still refers to.
    ~ReferenceMaker() override;

    virtual int referenceCount() const { return 0; }
    virtual ReferenceTarget* GetReference(int /*index*/) { return nullptr; }
    /// Only stores the pointer. The host calls it; everyone else calls ReplaceReference.
    virtual void SetReference(int /*index*/, ReferenceTarget*) {}
    virtual RefResult NotifyRefChanged(Interval /*changed*/, ReferenceTarget*, PartId, RefMessage,
                                       bool /*propagate*/) {
        return RefResult::succeed;
    }
    /// The object's own data in a scene file. The host stores the references.
    virtual IOResult Save(ISave*) { return IOResult::ok; }
    virtual IOResult Load(ILoad*) { return IOResult::ok; }
    /// This object, when others can refer to it.
    virtual ReferenceTarget* asTarget() { return nullptr; }

    /// Makes `target`, which may be null, reference `index`. With `deleteOld`, a previous target that is
    /// left without dependents is deleted if it asks for that.
    void ReplaceReference(int index, ReferenceTarget* target, bool deleteOld = true);
    void deleteAllReferences();

private:
    friend ReferenceLinks;
    ReferenceLinks* links;
};

/// An object that others, its dependents, can refer to.
class ReferenceTarget : public ReferenceMaker {
public:
    /// Sends targetDeleted to the dependents that are left, and clears their references.
    ~ReferenceTarget() override;

    ReferenceTarget* asTarget() final { return this; }
    /// Whether the host deletes the object when its last dependent lets go of it.
    virtual bool isDeletedWhenUnreferenced() const { return false; }
    /// Whether the object is left out of stored scenes.
    virtual bool isTransient() const { return false; }

    /// A copy, with copies of what the object refers to. Null without one, or without memory.
    virtual ReferenceTarget* Clone(RemapDir&) { return nullptr; }
    /// The last step of every Clone: it enters the copy in `remap`.
    static void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

    /// Sends `message` to the dependents; with `propagate`, those that answer succeed pass it on to theirs.
    void notifyDependents(Interval changed, PartId part, RefMessage message, bool propagate = true);
    /// Tells the dependents that the object goes away, then deletes it.
    void DeleteMe();
};

/// Knows which object became which while a part of the scene is copied.
class RemapDir {
public:
    /// The copy of `original`, made now unless there is one. Null when that fails.
    virtual ReferenceTarget* cloneReference(ReferenceTarget* original) = 0;
    virtual void addCopy(ReferenceTarget* original, ReferenceTarget* copy) = 0;
    /// When the copying is over, `pointer` gets the copy of `original`, or `original` if it was not copied.
    virtual void patchPointer(TargetPointer pointer, ReferenceTarget* original) = 0;

protected:
    ~RemapDir() = default;
};

/// Walks over the direct dependents of a target, once for each reference that they hold to it.
class DependentIterator {
public:
    explicit DependentIterator(ReferenceTarget& target) : target(target) {}
    /// Null after the last one.
    ReferenceMaker* next();

private:
    ReferenceTarget& target;
    size_t position = 0;
};
