/*
 * Copies a tree in two passes that share one Packer: the first counts nodes and objects and stops
 * at a plane split, the second writes into buffers sized from those counts. Placing therefore
 * relies on a completed count and on both allocations. The node count is set only once both
 * buffers exist, so a failed pack leaves the copy empty.
 */
#include "foundation/zorutils/kd_tree/packed_tree.h"

#include <climits>
#include <cstring>

namespace ZORUtils::kd {
namespace {

using KDNode = ZorKDTree::KDNode;

/// What the fields of a packed node can count up to.
constexpr int64_t largestPackedCount = int64_t{1} << (32 - PackedTree::Node::kindBits);

} // namespace

/// Copies the nodes of a tree depth first, handing each node's two children the next free pair of slots.
class PackedTree::Packer {
public:
    explicit Packer(PackedTree& tree) : tree(tree) {}

    /// Counts the nodes and listed objects below `node`. False at a plane split.
    bool measure(const KDNode& node) {
        ++nodes;
        if (node.isLeaf()) {
            objects += node.count;
            return true;
        }
        return node.axis != KDNode::planeAxis && measure(node.child(0)) && measure(node.child(1));
    }

    // A child's distance is always less than the slot count, so this bound keeps it within the 30
    // bits above the kind.
    bool fitsTheFields() const { return rootSlot + nodes < largestPackedCount && objects <= INT_MAX; }
    int slotCount() const { return static_cast<int>(rootSlot + nodes); }
    int objectCount() const { return static_cast<int>(objects); }

    void place(const KDNode& node, int slot) {
        Node& packed = tree.nodes()[slot];
        packed.bounds = node.bounds;
        if (node.isLeaf()) {
            packed.value = static_cast<uint32_t>(nextObject);
            packed.word = static_cast<uint32_t>(node.count) << Node::kindBits | Node::leafCode;
            std::memcpy(tree.objectList.data() + nextObject, node.objects().data(), node.count * sizeof(int));
            nextObject += node.count;
            return;
        }
        // Both slots are taken before either subtree is placed, which keeps siblings adjacent. The
        // root in slot 1 gets children in 2 and 3, a distance of 1; if slot 2 is an inner node,
        // its children take 4 and 5, a distance of 2.
        const int children = nextSlot;
        nextSlot += 2;
        packed.value = std::bit_cast<uint32_t>(node.split);
        packed.word = static_cast<uint32_t>(children - slot) << Node::kindBits | node.axis;
        place(node.child(0), children);
        place(node.child(1), children + 1);
    }

private:
    PackedTree& tree;
    int64_t nodes = 0;
    int64_t objects = 0;
    int nextSlot = rootSlot + 1;
    int nextObject = 0;
};

bool PackedTree::pack(const KDNode& root) {
    clear();
    Packer packer(*this);
    if (!packer.measure(root) || !packer.fitsTheFields()) return false;
    const size_t bytes = packer.slotCount() * sizeof(Node) + lineSize - 1;
    if (bytes > INT_MAX || !nodeBytes.setExactSize(static_cast<int>(bytes)) ||
        !objectList.setExactSize(packer.objectCount())) {
        clear();
        return false;
    }
    nodeCount = packer.slotCount() - rootSlot;
    packer.place(root, rootSlot);
    return true;
}

void PackedTree::clear() {
    nodeBytes.clear();
    objectList.clear();
    nodeCount = 0;
}

const PackedTree::Node* PackedTree::nodes() const {
    const auto start = reinterpret_cast<uintptr_t>(nodeBytes.data());
    // Rounds up to a multiple of 64, so an address ending in 0x10 moves on to 0x40. The mask needs
    // a power of two.
    return reinterpret_cast<const Node*>((start + lineSize - 1) & ~(lineSize - 1));
}

} // namespace ZORUtils::kd
