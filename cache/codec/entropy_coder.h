#pragma once

#include "cache/codec/bit_reader.h"
#include "cache/codec/codec_result.h"
#include "foundation/zorutils/new_array.h"

#include <array>

namespace ZORUtils {

/// Decodes a stream of 32-bit symbols. Each is either a field of fixed width, or a path through a code
/// tree that is built from a table of counts at the head of the stream.
///
/// The stream does not say how many symbols it has: the caller takes as many as it expects, and then
/// asks `overran`.
class EntropyCoder {
public:
    /// Reads the head of the stream, which must outlive the decoding.
    CodecResult InitDecoder(ByteSpan stream);

    /// False for a stream whose table is empty; `decodeSymbol` must not be called then.
    bool hasSymbols() const { return symbolWidth != 0 || !tree.empty(); }

    int32_t decodeSymbol() {
        return static_cast<int32_t>(offset + (symbolWidth != 0 ? readBits(symbolWidth) : walkTree()));
    }

    /// Whether the symbols so far took more bits than the stream has, and so are worthless.
    bool overran() const { return bits.overran(); }

private:
    struct SymbolRate {
        uint32_t value;
        uint32_t count;
    };

    struct CodeNode {
        uint32_t value;
        /// Where bit 0 leads, with the node for bit 1 behind it; 0 in a leaf.
        uint32_t firstChild;
    };

    /// Where the next `shortcutBits` bits lead from the root, and how many of them it takes.
    struct Shortcut {
        uint32_t valueOrFirstChild;
        uint8_t length;
        bool isLeaf;
    };
    static constexpr uint32_t shortcutBits = 11;

    uint32_t readBits(uint32_t width) { return bits.read(width); }

    uint32_t walkTree() {
        const Shortcut& shortcut = shortcuts[bits.peek(shortcutBits)];
        bits.skip(shortcut.length);
        if (shortcut.isLeaf) [[likely]]
            return shortcut.valueOrFirstChild;
        CodeNode node{0, shortcut.valueOrFirstChild};
        while (node.firstChild != 0) node = tree[node.firstChild + readBits(1)];
        return node.value;
    }

    CodecResult readTable(uint32_t entries, OwnedArray<SymbolRate>& symbols);
    bool buildTree(std::span<const SymbolRate> symbols, uint32_t node, uint64_t total);
    void fillShortcuts(const CodeNode& node, uint32_t code, uint8_t depth);

    BitReader bits;
    /// 0 when the symbols are paths through `tree`.
    uint32_t symbolWidth = 0;
    uint32_t offset = 0;
    OwnedArray<CodeNode> tree;
    uint32_t nextNode = 0;
    std::array<Shortcut, 1 << shortcutBits> shortcuts;
};

} // namespace ZORUtils
