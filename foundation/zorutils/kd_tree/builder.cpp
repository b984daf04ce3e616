/*
 * Builds the tree from the root down. `build` gathers the objects' shapes and one index list, then
 * `divide` turns a leaf into an inner node with two children and goes on into each, on workers
 * near the top and by plain recursion below. Objects with a size get a fresh list per child, while
 * points are sorted in place within one shared list. All tasks share the progress count and the
 * tree's `aborted` flag, which makes every later `divide` return at once and leave its node a
 * leaf.
 */
#include "foundation/zorutils/kd_tree/builder.h"

#include "foundation/zorutils/kd_tree/split.h"
#include "foundation/zorutils/log.h"
#include "foundation/zorutils/parallel.h"

namespace ZORUtils {
namespace {

using KDNode = ZorKDTree::KDNode;
using RuxUtils::Box;
using RuxUtils::Vector;

/// The log lines for the three things that a division allocates.
struct Complaints {
    const char* candidates;
    const char* children;
    const char* lists;
};
constexpr Complaints divideComplaints = {"#Out of memory in ZorKDTree::KDNode::Divide 1\n",
                                         "#Out of memory in ZorKDTree::KDNode::Divide 2\n",
                                         "#Out of memory in ZorKDTree::KDNode::Divide 3\n"};
constexpr Complaints divideMBComplaints = {"#Out of memory in ZorKDTree::KDNode::DivideMB 1\n",
                                           "#Out of memory in ZorKDTree::KDNode::DivideMB 2\n",
                                           "#Out of memory in ZorKDTree::KDNode::DivideMB 3\n"};

int* newIndexList(int count) {
    return RuxUtils::allocBuffer<int>(static_cast<size_t>(count));
}

/// Gives each child its region: the node's box, cut at the split unless that is a free plane.
void setChildRegions(const KDNode& node) {
    node.child(0).bounds = node.child(1).bounds = node.bounds;
    if (node.axis == KDNode::planeAxis) return;
    node.child(0).bounds.pmax[node.axis] = node.split;
    node.child(1).bounds.pmin[node.axis] = node.split;
}

/// Gives `child` a list of its own: the `count` objects whose entry in `sides` has `sideBit`.
bool copyCandidates(KDNode& child, std::span<const int> objects, const uint8_t* sides, uint8_t sideBit,
                    int count) {
    int* list = newIndexList(count);
    if (!list) return false;
    // The child owns the list from here on, as `ownsList` starts out true. Its `count` starts at 0
    // and serves as the write position below.
    child.link = list;
    for (size_t i = 0; i < objects.size(); ++i)
        if (sides[i] & sideBit) list[child.count++] = objects[i];
    return true;
}

bool areCoincident(const Box& box) {
    constexpr float relativeSizeSq = 1e-10f;
    return lengthSqr(box.size()) < (lengthSqr(box.pmin) + 1.0f) * relativeSizeSq;
}

/// Moves the points below `split` to the front, each with its index, and returns their number.
int partitionPoints(Vector* points, int* indices, int count, int axis, float split) {
    // Both ends move inwards past points already on their side, then swap the two that stopped
    // them. With a split of 3, the coordinates 1 5 2 become 1 2 5, and `front` ends at 2, the
    // number of lower points.
    for (int front = 0, back = count - 1;; ++front, --back) {
        while (front <= back && points[front][axis] < split) ++front;
        while (front <= back && points[back][axis] >= split) --back;
        if (front > back) return front;
        std::swap(points[front], points[back]);
        std::swap(indices[front], indices[back]);
    }
}

} // namespace

/// Divides one subtree on a worker.
class ZorKDTree::MTDivide : public RuxUtils::ThreadProcedure {
public:
    MTDivide(Builder& builder, KDNode& node, int depth) : builder(builder), node(node), depth(depth) {}

    void run(int64_t) override {
        builder.divide(node, depth);
        // Comes last, because the task lives on the stack of `divideAsTasks`, which may return
        // once both tasks are done.
        done.set();
    }
    const char* getName() const override { return "ZorKDTree::MTDivide"; }

    RuxUtils::Event done{RuxUtils::Event::Reset::manual};

private:
    Builder& builder;
    KDNode& node;
    int depth;
};

ZorKDTree::Builder::Builder(ZorKDTree& tree, Threads threads)
    : tree(tree), manager(threads == Threads::many ? ZorParallel::getThreadManager() : nullptr),
      centers(tree.sharedCenters) {
    if (!manager) return;
    // Each halving adds a level: 8 threads give a `taskDepth` of 2, so depths 0, 1 and 2 split
    // into tasks and up to 8 subtrees run at depth 3. Without a manager it stays at `oneThread`,
    // so `manager` is never used while null.
    for (int count = RuxUtils::getDefaultThreadCount(); count > 1; count /= 2) ++taskDepth;
}

bool ZorKDTree::Builder::build(int count) {
    KDNode& root = tree.rootNode;
    int* list = newIndexList(count);
    if (!list) return false;
    root.link = list;
    // In points mode the leaves hold slices of this list, so the tree frees it as a whole in
    // `clear`.
    root.ownsList = tree.buildMode != Mode::points;
    if (!root.ownsList) tree.sharedList = list;

    bool gathered = false;
    switch (tree.buildMode) {
    case Mode::boxes: gathered = gather(boxes, count, &ZorKDTree::getBBox); break;
    case Mode::points: gathered = gather(centers, count, &ZorKDTree::getCenter); break;
    case Mode::transformed: gathered = gather(transforms, count, &ZorKDTree::getTransform); break;
    }
    if (!gathered) return false;

    // The root's region starts out larger than any object; the divisions narrow it to what the
    // objects cover.
    root.bounds = {Vector(-KDNode::beyond), Vector(KDNode::beyond)};
    divide(root, 0);
    // A build stopped by `reportProgress` still counts as a success; only a lack of memory fails.
    return !outOfMemory;
}

/// Fills `shapes` and lists the finite objects in the root. One NaN would spoil every mean.
template <typename Shape, typename Describe>
bool ZorKDTree::Builder::gather(ZorArray<Shape>& shapes, int count, Describe describe) {
    if (!shapes.setExactSize(count)) return false;
    KDNode& root = tree.rootNode;
    for (int object = 0; object < count; ++object) {
        const Shape shape = (tree.*describe)(object);
        if (!isFinite(shape)) continue;
        // Points are packed to match the list, the other shapes keep their object index. If object
        // 1 of three is not finite, the centres of 0 and 2 go to entries 0 and 1, while boxes go
        // to 0 and 2.
        shapes[tree.buildMode == Mode::points ? root.count : object] = shape;
        static_cast<int*>(root.link)[root.count++] = object;
    }
    return true;
}

void ZorKDTree::Builder::divide(KDNode& node, int depth) {
    if (tree.aborted) return;
    bool divided = false;
    switch (tree.buildMode) {
    case Mode::boxes: divided = Divide(node, depth); break;
    case Mode::points: divided = DivideP(node, depth); break;
    // The cast holds because the root is an `MBNode` and in this mode its descendants come from
    // `mbNodePool`.
    case Mode::transformed: divided = DivideMB(static_cast<MBNode&>(node), depth); break;
    }
    if (!divided) return;

    // Before anything can stop the build: children that stay undivided are searched by their regions.
    setChildRegions(node);
    // A node at depth 8 stands for 65536 >> 8 = 256 units, and there can be 256 such nodes.
    if (depth == progressDepth && addProgress(fullProgress >> progressDepth)) return;
    divideChildren(node, depth);
}

bool ZorKDTree::Builder::Divide(KDNode& node, int depth) {
    return divideOverlapping(node, boxes.data(), tree.nodePool, depth);
}

bool ZorKDTree::Builder::DivideMB(MBNode& node, int depth) {
    return divideOverlapping(node, transforms.data(), tree.mbNodePool, depth);
}

/// Divides a node of objects with a size. One that straddles the split goes to both children.
template <typename Node, typename Shape>
bool ZorKDTree::Builder::divideOverlapping(Node& node, const Shape* shapes, NodePool<Node>& pool, int depth) {
    constexpr int smallestToDivide = 16;
    constexpr bool isMB = std::is_same_v<Node, MBNode>;
    constexpr const Complaints& complaints = isMB ? divideMBComplaints : divideComplaints;

    const std::span<const int> objects = node.objects();
    const kd::Spread spread = kd::measureSpread(objects, shapes);
    // A straddling object reaches beyond the node's region, so the measured bounds are clipped to
    // it.
    node.bounds = {maxEach(node.bounds.pmin, spread.bounds.pmin),
                   minEach(node.bounds.pmax, spread.bounds.pmax)};
    if (node.count < smallestToDivide) return finishLeaf(depth);

    ZorArray<uint8_t> sides;
    if (!sides.setExactSize(node.count)) return runOutOfMemory(complaints.candidates);
    const kd::Split split = kd::chooseSplit(objects, shapes, spread.mean, node.bounds, sides.data());
    if (split.axis == KDNode::leafAxis) return finishLeaf(depth);

    Node* children = pool.allocate(2);
    if (!children) return runOutOfMemory(complaints.children);
    // Until both lists exist the node itself is untouched, so on failure it remains a leaf with
    // its own list.
    for (const int side : {0, 1})
        if (!copyCandidates(children[side], objects, sides.data(), kd::sideBit(split.axis, side),
                            split.count[side]))
            return runOutOfMemory(complaints.lists);

    // Must follow the copying, since `objects` views the list freed here, and precede the lines
    // below, since it resets `link` and `axis`.
    node.release();
    node.link = children;
    node.childrenAreMB = isMB;
    node.axis = split.axis;
    if (split.axis != KDNode::planeAxis) node.split = spread.mean[split.axis];
    if constexpr (isMB) {
        node.planePoint = spread.mean;
        node.planeNormal = split.planeNormal;
    }
    return true;
}

bool ZorKDTree::Builder::DivideP(KDNode& node, int depth) {
    constexpr int smallestToDivide = 32;

    int* indices = node.objects().data();
    // The centres run parallel to the shared list: a node whose slice starts at entry 40 has its
    // points from `centers[40]` on.
    Vector* points = centers.data() + (indices - tree.sharedList);
    const kd::Spread spread = kd::measureSpread({points, node.objects().size()});
    node.bounds = spread.bounds;
    if (node.count < smallestToDivide || areCoincident(node.bounds)) return finishLeaf(depth);

    const int axis = node.bounds.longestAxis();
    const int lowerCount = partitionPoints(points, indices, node.count, axis, spread.mean[axis]);
    // Rounding can put the mean at or beyond the outermost point. A child holding every point
    // would then be divided the same way again, without end.
    if (lowerCount == 0 || lowerCount == node.count) {
        logMessage("#error in tree division n:%d \n", node.count);
        return false;
    }

    KDNode* children = tree.nodePool.allocate(2);
    if (!children) return runOutOfMemory("#Out of memory in ZorKDTree::KDNode::DivideP\n");
    // The children split the parent's slice: of 100 entries with 60 lower ones, the first gets 0
    // to 59 and the second 60 to 99. Neither may own its part, as `release` would otherwise free a
    // pointer into the shared list.
    children[0].link = indices;
    children[0].count = lowerCount;
    children[1].link = indices + lowerCount;
    children[1].count = node.count - lowerCount;
    children[0].ownsList = children[1].ownsList = false;

    node.release();
    node.link = children;
    node.childrenAreMB = false;
    node.axis = static_cast<uint8_t>(axis);
    node.split = spread.mean[axis];
    return true;
}

void ZorKDTree::Builder::divideChildren(KDNode& node, int depth) {
    // When the tasks cannot be used, the same work is done here by recursion.
    if (depth <= taskDepth && divideAsTasks(node, depth)) return;
    divide(node.child(0), depth + 1);
    divide(node.child(1), depth + 1);
}

/// False, with nothing divided, when the tasks could not be waited for.
bool ZorKDTree::Builder::divideAsTasks(KDNode& node, int depth) {
    MTDivide tasks[2] = {{*this, node.child(0), depth + 1}, {*this, node.child(1), depth + 1}};
    if (!tasks[0].done.isValid() || !tasks[1].done.isValid()) return false;
    // A task that no worker takes runs right here and sets its own `done`, so the waiting below is
    // the same either way.
    for (MTDivide& task : tasks)
        if (manager->runTask(&task, 0) != RuxUtils::ThreadManager::dispatched) task.run(0);
    for (MTDivide& task : tasks) awaitTask(task, depth);
    return true;
}

/// The root waits on the caller's thread, and so is the one to report progress meanwhile.
void ZorKDTree::Builder::awaitTask(MTDivide& task, int depth) {
    constexpr int reportEveryMs = 50;

    if (depth > 0) {
        task.done.wait();
        return;
    }
    // An abort requested here reaches the tasks through the tree's flag.
    do reportProgress();
    while (!task.done.wait(reportEveryMs));
}

bool ZorKDTree::Builder::finishLeaf(int depth) {
    // A leaf above depth 8 also accounts for the subtree it will not have: at depth 3 that is
    // 65536 >> 3 = 8192 units.
    if (depth < progressDepth) addProgress(fullProgress >> depth);
    return false;
}

bool ZorKDTree::Builder::addProgress(int units) {
    progress += units;
    // With tasks, this may run on a worker, where the derived class must not be called;
    // `awaitTask` reports instead.
    return taskDepth == oneThread && reportProgress();
}

bool ZorKDTree::Builder::reportProgress() {
    if (!tree.aborted && tree.reportProgress(progress)) tree.aborted = true;
    return tree.aborted;
}

bool ZorKDTree::Builder::runOutOfMemory(const char* complaint) {
    // The first flag makes `build` fail, the second stops the other tasks.
    outOfMemory = true;
    tree.aborted = true;
    logMessage("%s", complaint);
    return false;
}

} // namespace ZORUtils
