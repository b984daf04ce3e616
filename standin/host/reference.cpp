/*
 * Keeps both ends of each reference in step and deletes targets that ask to go with their last
 * dependent. ReplaceReference() stores the pointer through the maker's SetReference() and then
 * updates the links, while messages travel the other way, from a target to its dependents and on
 * to theirs. A target that is deleted first clears the pointers of its dependents, and a maker
 * that is destroyed lets go of its targets. One lock guards the links of all objects.
 */
#include "platform/host/reference.h"

#include <algorithm>
#include <mutex>
#include <vector>

/// Each reference has one entry in its maker's `targets` and one in its target's `dependents`.
struct ReferenceLinks {
    std::vector<ReferenceTarget*> targets;
    std::vector<ReferenceMaker*> dependents;

    static ReferenceLinks& of(ReferenceMaker& object) { return *object.links; }
};

namespace {

// Recursive, because objects answer messages by changing their references.
std::recursive_mutex linksMutex;

// Removes a single entry, because a maker that refers to a target twice has two.
template <typename T>
void eraseOne(std::vector<T*>& list, T* item) {
    if (const auto found = std::ranges::find(list, item); found != list.end()) list.erase(found);
}

void link(ReferenceMaker& maker, ReferenceTarget& target) {
    ReferenceLinks::of(maker).targets.push_back(&target);
    ReferenceLinks::of(target).dependents.push_back(&maker);
}

void unlink(ReferenceMaker& maker, ReferenceTarget& target) {
    eraseOne(ReferenceLinks::of(maker).targets, &target);
    eraseOne(ReferenceLinks::of(target).dependents, &maker);
}

bool dependsOn(ReferenceMaker* maker, ReferenceTarget& target) {
    return std::ranges::count(ReferenceLinks::of(target).dependents, maker) > 0;
}

void letGo(ReferenceMaker& maker, ReferenceTarget& target, bool mayDelete) {
    unlink(maker, target);
    target.NotifyRefChanged(Interval::forever(), &target, allParts, RefMessage::dependentRemoved, false);
    // Looked up after the message, because the target may gain a dependent while it answers.
    const bool unreferenced = ReferenceLinks::of(target).dependents.empty();
    if (mayDelete && unreferenced && target.isDeletedWhenUnreferenced()) target.DeleteMe();
}

void deleteMaker(ReferenceMaker& maker) {
    if (ReferenceTarget* target = maker.asTarget()) {
        target->DeleteMe();
    } else {
        maker.DeleteThis();
    }
}

void dismissDependents(ReferenceTarget& target) {
    const std::lock_guard lock(linksMutex);
    const std::vector<ReferenceMaker*>& dependents = ReferenceLinks::of(target).dependents;
    // The list is live and read afresh on each pass, since an answer can remove other dependents.
    // Taking out all of a maker's entries first lets the loop advance and tells the maker once,
    // even if it refers to the target twice.
    while (!dependents.empty()) {
        ReferenceMaker& maker = *dependents.back();
        while (dependsOn(&maker, target)) unlink(maker, target);
        const RefResult answer =
            maker.NotifyRefChanged(Interval::forever(), &target, allParts, RefMessage::targetDeleted, false);
        for (int index = 0; index < maker.referenceCount(); ++index) {
            // SetReference() is enough here, as the links are already gone.
            if (maker.GetReference(index) == &target) maker.SetReference(index, nullptr);
        }
        if (answer == RefResult::deleteMe) deleteMaker(maker);
    }
}

} // namespace

ReferenceMaker::ReferenceMaker() : links(new ReferenceLinks) {}

ReferenceMaker::~ReferenceMaker() {
    // The loop below works from the links and not from GetReference(), because the derived class
    // is already destroyed.
    const std::lock_guard lock(linksMutex);
    while (!links->targets.empty()) letGo(*this, *links->targets.back(), true);
    delete links;
}

void ReferenceMaker::ReplaceReference(int index, ReferenceTarget* target, bool deleteOld) {
    const std::lock_guard lock(linksMutex);
    ReferenceTarget* old = GetReference(index);
    SetReference(index, target);
    if (old == target) return;
    // The new target is linked before the old one goes. If the old one holds the only reference to
    // it, the other order could delete both.
    if (target) link(*this, *target);
    if (old) letGo(*this, *old, deleteOld);
}

void ReferenceMaker::deleteAllReferences() {
    for (int index = 0; index < referenceCount(); ++index) ReplaceReference(index, nullptr);
}

ReferenceTarget::~ReferenceTarget() {
    // After DeleteMe() the list is already empty; this serves a target that is destroyed directly.
    dismissDependents(*this);
}

void ReferenceTarget::notifyDependents(Interval changed, PartId part, RefMessage message, bool propagate) {
    const std::lock_guard lock(linksMutex);
    // A copy, because handlers may change the list. dependsOn() only compares addresses, so a
    // maker that was deleted by an earlier handler is skipped without being touched.
    const std::vector<ReferenceMaker*> dependents = ReferenceLinks::of(*this).dependents;
    for (ReferenceMaker* maker : dependents) {
        if (!dependsOn(maker, *this)) continue;
        const RefResult answer = maker->NotifyRefChanged(changed, this, part, message, propagate);
        ReferenceTarget* next = maker->asTarget();
        // The maker passes the message on as its own sender, so dependents hear from the target
        // they refer to. Any answer but succeed stops it here.
        if (propagate && next && answer == RefResult::succeed) next->notifyDependents(changed, part, message);
    }
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    remap.addCopy(from, to);
}

void ReferenceTarget::DeleteMe() {
    // Dependents are told while the object is still whole, before its destructor starts.
    dismissDependents(*this);
    DeleteThis();
}

ReferenceMaker* DependentIterator::next() {
    const std::lock_guard lock(linksMutex);
    const std::vector<ReferenceMaker*>& dependents = ReferenceLinks::of(target).dependents;
    return position < dependents.size() ? dependents[position++] : nullptr;
}
