/*
 * Copies a graph of objects in two passes: the Clone() calls run first and record their copies,
 * then the waiting pointers are set, since a pointer's target may be copied after its holder.
 */
#include "standin/host/remap.h"

#include <map>
#include <vector>

namespace standin {
namespace {

class Remap final : public RemapDir {
public:
    ReferenceTarget* cloneReference(ReferenceTarget* original) override {
        if (!original) return nullptr;
        // An object that is referred to twice is cloned once, provided that its Clone() calls
        // addCopy(), and both references get the same copy.
        return copies.contains(original) ? copies[original] : original->Clone(*this);
    }
    void addCopy(ReferenceTarget* original, ReferenceTarget* copy) override { copies[original] = copy; }
    void patchPointer(TargetPointer pointer, ReferenceTarget* original) override {
        waiting.emplace_back(pointer, original);
    }

    void patchPointers() {
        // A pointer to an object that was not copied is set to the original.
        for (const auto& [pointer, original] : waiting)
            pointer.set(copies.contains(original) ? copies[original] : original);
    }

private:
    std::map<ReferenceTarget*, ReferenceTarget*> copies;
    std::vector<std::pair<TargetPointer, ReferenceTarget*>> waiting;
};

} // namespace

ReferenceTarget* cloneHierarchy(ReferenceTarget& root) {
    Remap remap;
    ReferenceTarget* copy = remap.cloneReference(&root);
    if (copy) remap.patchPointers();
    return copy;
}

} // namespace standin
