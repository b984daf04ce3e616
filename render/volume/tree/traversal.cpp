/*
 * Walks the box tree along a ray, nearer child first, with an explicit stack for the farther ones.
 * `runQuery` sets the ray's range, tests the whole tree's bounds, picks the thread's stack and
 * starts the walk. Each hit shortens the range, which lets later boxes and stacked subtrees be
 * skipped. Owners of primitives are loaded around the intersection test, and the owner of the
 * final hit may be held beyond it.
 */
#include "render/volume/tree/traversal.h"

#include "platform/renderer/shading.h"

using NodeRef = QNDTree::NodeRef;
using StackEntry = QNDTree::StackEntry;

QNDTree::Query::Query(const Vector& from, const Vector& along, int thread)
    : inverseDirection(clampedInverse(along)), thread(std::max(thread, 0)) {
    origin = from;
    direction = along;
}

// Cuts the range by the box's pair of planes on each axis; what remains is the passage, and an
// exit before the entry means a miss. From origin 10 along -1, a box from 2 to 4 gives 8 and 6,
// which are swapped so that the ray enters at 6.
QNDTree::Query::Passage QNDTree::Query::passageThrough(const Box& box) const {
    Passage passage = {mint, maxt};
    for (int axis = 0; axis < 3; ++axis) {
        float entry = (box.pmin[axis] - origin[axis]) * inverseDirection[axis];
        float exit = (box.pmax[axis] - origin[axis]) * inverseDirection[axis];
        if (inverseDirection[axis] < 0.0f) std::swap(entry, exit);
        passage = {std::max(passage.entry, entry), std::min(passage.exit, exit)};
    }
    return passage;
}

namespace {

/// Returns whether the owner had to be loaded.
bool loadOwner(PrimitiveOwnerManager* manager, int32_t thread, PrimitiveRecord& record) {
    if (!manager || !record.owner) return false;
    // Threads can meet the same record at once, so its flags are read and changed atomically.
    const std::atomic_ref flags(record.flags);
    if ((flags & PrimitiveRecord::ownerLoadedForGood) || manager->isReady(*record.owner)) return false;
    manager->load(thread, *record.owner);
    // Set only after the load has returned, so a thread that sees the flag can skip loading.
    if (!manager->loadsAreTemporary()) flags |= PrimitiveRecord::ownerLoadedForGood;
    return true;
}

// The stack holds subtrees that the ray also crosses but enters later, each with its entry
// distance. A step down pushes at most one of them, so the depth of the tree bounds the need.
class Traversal {
public:
    Traversal(QNDTree& tree, QNDTree::Query& query, StackEntry* stack)
        : tree(tree), query(query), bottom(stack), top(stack) {}

    /// Returns whether anything was hit.
    bool traverse() {
        // An empty reference ends the walk. It comes from a drained stack or from a leaf that
        // finished the search.
        for (NodeRef next = tree.root; !next.isEmpty();) {
            if (!next.isLeaf())
                next = descend(next.node());
            else
                next = visitLeaf(next) ? NodeRef() : pop();
        }
        return hit;
    }

private:
    NodeRef descend(const QNDTree::Node& node) {
        const QNDTree::Query::Passage passages[2] = {query.passageThrough(node.boxes[0]),
                                                     query.passageThrough(node.boxes[1])};
        if (!passages[0].exists()) return passages[1].exists() ? node.children[1] : pop();
        if (!passages[1].exists()) return node.children[0];
        // Entries at 3 and 7 make child 1 the farther one, so it is pushed and child 0 is visited
        // now. On a tie child 0 is pushed.
        const int farther = passages[0].entry < passages[1].entry;
        *top++ = {node.children[farther], passages[farther].entry};
        return node.children[1 - farther];
    }

    NodeRef pop() {
        while (top != bottom)
            if ((--top)->entry < query.hitDistance) return top->subtree;
        return {};
    }

    /// Returns whether the search is over.
    bool visitLeaf(NodeRef leaf) {
        for (PrimitiveRecord& record :
             std::span(tree.primitives + leaf.first(), static_cast<size_t>(leaf.count()))) {
            // A single record's box was tested by its parent.
            if (leaf.count() > 1 && !query.passageThrough(record.box).exists()) continue;
            // Without an opaque hit the walk goes on, although the primitive may have moved the
            // range so that the remaining boxes fail their tests.
            if (intersect(record) && query.anyHit && isHitOpaque()) return true;
        }
        return false;
    }

    bool intersect(PrimitiveRecord& record) {
        const bool loaded = loadOwner(tree.ownerManager, query.thread, record);
        const bool met = record.primitive && record.primitive->intersect(query) != RuxUtils::HitKind::none;
        if (loaded) tree.ownerManager->unload(query.thread, *record.owner);
        // Later box tests use `maxt`, so they now reject whatever begins behind this hit. A
        // collecting query leaves `hitDistance` as it was, and its range stays whole.
        if (met) query.maxt = query.hitDistance;
        hit = hit || met;
        return met;
    }

    bool isHitOpaque() const {
        RuxUtils::Shadeable* shadeable = query.hitPrimitive ? query.hitPrimitive->getShadeable() : nullptr;
        return shadeable && shadeable->isOpaque();
    }

    QNDTree& tree;
    QNDTree::Query& query;
    StackEntry* const bottom;
    StackEntry* top;
    bool hit = false;
};

/// Null when memory is short.
StackEntry* stackOf(QNDTree& tree, const QNDTree::Query& query) {
    if (query.thread >= tree.threadStackCount) return query.ownStack;
    // Made at the thread's first query and kept for later ones. The slot belongs to one thread
    // index, so two threads must not query with the same index at once.
    StackEntry*& stack = tree.threadStacks[query.thread];
    if (!stack) stack = RuxUtils::allocBuffer<StackEntry>(stackLength(tree));
    if (!stack) tree.failed = true;
    return stack;
}

void holdOwnerOfHit(PrimitiveOwnerManager& manager, QNDTree::Query& query, bool hit) {
    // Runs after a miss too, so an owner held from the previous run is let go.
    if (query.heldOwner) manager.unhold(query.thread, *std::exchange(query.heldOwner, nullptr));
    auto* owner =
        hit && query.hitPrimitive ? static_cast<PrimitiveOwner*>(query.hitPrimitive->generator) : nullptr;
    if (!owner || !owner->dynamicData) return;
    manager.hold(query.thread, *owner);
    query.heldOwner = owner;
}

} // namespace

size_t stackLength(const QNDTree& tree) {
    // Far more than one entry a level, which also keeps the threads' stacks on separate cache lines.
    constexpr size_t entriesPerLevel = 17;
    // A depth of 20 gives 340 entries.
    return static_cast<size_t>(tree.depth) * entriesPerLevel;
}

QueryResult runQuery(QNDTree& tree, QNDTree::Query& query, float tMin, float tMax) {
    if (tree.root.isEmpty()) return QueryResult::miss;
    query.mint = tMin;
    // `hitDistance` starts at the end of the range, since `pop` compares against it before there
    // is any hit.
    query.maxt = query.hitDistance = std::min(tMax, largeFloat);

    bool hit = false;
    if (query.passageThrough(tree.builtBounds).exists()) {
        StackEntry* stack = stackOf(tree, query);
        if (!stack) return QueryResult::outOfMemory;
        hit = Traversal(tree, query, stack).traverse();
    }
    if (tree.ownerManager) holdOwnerOfHit(*tree.ownerManager, query, hit);
    return hit ? QueryResult::hit : QueryResult::miss;
}
