/*
 * Stores the tree's primitives and owns them until they are freed. Adding puts a primitive in a
 * record with its box and widens the tree's bounds, and release deletes primitives from both the
 * built array and the pending records. The destructor goes through the same release.
 */
#include "platform/simulator/qnd_tree.h"

QNDTree::~QNDTree() {
    release();
}

bool QNDTree::add(int32_t, TreePrimitive* primitive, PrimitiveOwner* owner, int32_t number) {
    PrimitiveRecord* record = records.allocate();
    if (!record) {
        // Ownership passes to the tree even on failure, so a caller must not delete the primitive
        // itself.
        delete primitive;
        return false;
    }
    *record = {0, primitive, owner, Box::empty()};
    if (primitive) {
        primitive->number = number;
        primitive->generator = owner;
        primitive->getBBox(record->box);
    }
    // A box that is not finite would spoil every box above it, so such a primitive is never met.
    if (!isFinite(record->box)) record->box = Box::empty();
    bounds.grow(record->box);
    ++primitiveCount;
    return true;
}

void QNDTree::release() {
    for (int32_t i = 0; i < buildCount; ++i) delete primitives[i].primitive;
    records.forEach([](const PrimitiveRecord& record) { delete record.primitive; });
    records.clear();
    nodes.clear();
    ownedRecords.clear();
    // Pointers become null and counts zero, so a second release, such as the destructor's, finds
    // nothing left to free.
    RuxUtils::heapFree(std::exchange(primitives, nullptr));
    RuxUtils::heapFree(std::exchange(mortonCodes, nullptr));
    primitiveCount = buildCount = 0;
    root = {};
    bounds = Box::empty();

    for (int32_t thread = 0; thread < threadStackCount; ++thread) RuxUtils::heapFree(threadStacks[thread]);
    RuxUtils::heapFree(std::exchange(threadStacks, nullptr));
    threadStackCount = 0;
    visitedBits.clear();
    results.clear();
    built = false;
    enabled = false;
}
