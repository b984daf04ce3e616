#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"

#include <cstdint>

namespace ZORUtils::kd {

/// A copy of a built tree's nodes and leaf lists laid out for ray walks. The nodes lie in one array in
/// depth-first order, each node's two children side by side in one cache line, and the leaves' lists
/// follow one another in one array in the order of their leaves. Only trees without plane splits pack.
class PackedTree {
public:
    /// 32 bytes: a node, or a leaf whose objects are a run of `objects()`.
    struct Node {
        static constexpr uint32_t leafCode = 3;

        bool isLeaf() const { return (word & kindMask) == leafCode; }
        /// 0, 1 or 2 for an inner node.
        int axis() const { return static_cast<int>(word & kindMask); }
        float split() const { return std::bit_cast<float>(value); }
        /// An inner node's child: 0 for the lower side, 1 for the upper.
        const Node& child(int side) const { return this[(word >> kindBits) + side]; }
        /// A leaf's run: where it starts in `objects()`, and its length.
        uint32_t first() const { return value; }
        uint32_t count() const { return word >> kindBits; }

        RuxUtils::Box bounds;
        /// An inner node's split coordinate as bits, or where a leaf's run starts.
        uint32_t value;
        /// The kind in the low bits: the split's axis, or `leafCode`. Above them, for an inner node the
        /// distance in nodes to its first child, for a leaf its count.
        uint32_t word;

        static constexpr uint32_t kindBits = 2;
        static constexpr uint32_t kindMask = (1u << kindBits) - 1;
    };
    static_assert(sizeof(Node) == 32);

    PackedTree() = default;
    PackedTree(const PackedTree&) = delete;
    PackedTree& operator=(const PackedTree&) = delete;

    /// Copies the tree below `root`. False, and an empty copy, when memory runs out, when a node is split
    /// by a plane, or when the tree is too large for the packed fields.
    [[nodiscard]] bool pack(const ZorKDTree::KDNode& root);
    void clear();

    bool empty() const { return nodeCount == 0; }
    /// Only of a copy that is not empty.
    const Node& root() const { return nodes()[rootSlot]; }
    /// The objects of every leaf, leaf after leaf.
    std::span<const int> objects() const {
        return {objectList.data(), static_cast<size_t>(objectList.count())};
    }

private:
    class Packer;

    /// The root sits alone in the second slot, so that each pair of children fills one aligned line.
    static constexpr int rootSlot = 1;
    static constexpr size_t lineSize = 64;

    const Node* nodes() const;
    Node* nodes() { return const_cast<Node*>(std::as_const(*this).nodes()); }

    /// The nodes' buffer, larger than they need by the room to align them to a line.
    ZorArray<std::byte> nodeBytes;
    int nodeCount = 0;
    ZorArray<int> objectList;
};

} // namespace ZORUtils::kd
