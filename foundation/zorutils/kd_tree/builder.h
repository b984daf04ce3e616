#pragma once

#include "foundation/ruxutils/thread_manager.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/kd_tree/kd_tree.h"

namespace ZORUtils {

/// One build of a tree. It divides each node at the mean of its objects' positions, and hands the upper
/// levels to the thread manager's workers. Every task writes only its own subtree.
class ZorKDTree::Builder {
public:
    Builder(ZorKDTree& tree, Threads threads);

    /// False when memory ran out.
    bool build(int count);

    /// Divides the leaf `node`, whose `bounds` hold its region, and everything below it.
    void divide(KDNode& node, int depth);

private:
    static constexpr int oneThread = -1;
    /// Nodes at this depth report the progress of their whole subtree.
    static constexpr int progressDepth = 8;

    template <typename Shape, typename Describe>
    bool gather(ZorArray<Shape>& shapes, int count, Describe describe);

    // Each returns whether it gave the node children.
    bool Divide(KDNode& node, int depth);
    bool DivideMB(MBNode& node, int depth);
    bool DivideP(KDNode& node, int depth);
    template <typename Node, typename Shape>
    bool divideOverlapping(Node& node, const Shape* shapes, NodePool<Node>& pool, int depth);

    void divideChildren(KDNode& node, int depth);
    bool divideAsTasks(KDNode& node, int depth);
    void awaitTask(MTDivide& task, int depth);

    // The two ways in which a division leaves its node a leaf. Both return false.
    bool finishLeaf(int depth);
    bool runOutOfMemory(const char* complaint);

    // Both return whether the build is to stop.
    bool addProgress(int units);
    bool reportProgress();

    ZorKDTree& tree;
    RuxUtils::ThreadManager* manager;
    /// Nodes down to this depth divide their children as tasks.
    int taskDepth = oneThread;
    std::atomic<int> progress = 0;
    std::atomic<bool> outOfMemory = false;

    // The objects as the mode sees them, by object index.
    ZorArray<Box> boxes;
    ZorArray<Transform> transforms;
    /// The tree's `sharedCenters`, in the order of the shared index list instead.
    ZorArray<Vector>& centers;
};

} // namespace ZORUtils
