/*
 * Prepares a decoder for a stream of entropy-coded symbols. InitDecoder reads the header; a
 * nonzero symbol width ends the set-up there, while a width of zero means that a table of symbols
 * and counts follows. From that table buildTree makes a binary code tree, and fillShortcuts then
 * spreads the tree's top levels over a lookup table indexed by code bits.
 */
#include "cache/codec/entropy_coder.h"

#include "foundation/zorutils/log.h"

#include <limits>

namespace ZORUtils {
namespace {

constexpr uint32_t symbolWidthBits = 8;
constexpr uint32_t wordBits = 32;
constexpr uint32_t tableWidthBits = 6;

} // namespace

CodecResult EntropyCoder::InitDecoder(ByteSpan stream) {
    bits = BitReader(stream);
    tree.clear();
    symbolWidth = readBits(symbolWidthBits);
    const uint32_t entries = symbolWidth == 0 ? readBits(wordBits) : 0;
    offset = readBits(wordBits);
    if (symbolWidth > BitReader::widestField || overran()) return CodecResult::invalidData;
    if (symbolWidth != 0) return CodecResult::ok;

    OwnedArray<SymbolRate> symbols;
    const CodecResult tableResult = readTable(entries, symbols);
    if (tableResult != CodecResult::ok || symbols.empty()) return tableResult;

    // For n symbols there are n - 1 splits with two nodes each, plus the root, so 2n - 1 nodes are
    // used.
    if (!tree.allocate(2 * symbols.count())) {
        logMessage("Encode InitDecoder tree failed!\n");
        return CodecResult::outOfMemory;
    }
    uint64_t total = 0;
    for (const SymbolRate& symbol : symbols) total += symbol.count;
    // Node 0 is the root, so no child has index 0, and a firstChild of 0 can mark a leaf.
    nextNode = 1;
    if (!buildTree(symbols.span(), 0, total)) return CodecResult::invalidData;
    fillShortcuts(tree[0], 0, 0);
    return CodecResult::ok;
}

CodecResult EntropyCoder::readTable(uint32_t entries, OwnedArray<SymbolRate>& symbols) {
    const uint32_t countWidth = readBits(tableWidthBits);
    const uint32_t valueWidth = readBits(tableWidthBits);
    // Each entry takes at least a flag and a value. Testing this against the bits left keeps a
    // damaged entry count from causing a huge allocation.
    const int64_t fewestBits = int64_t{entries} * (1 + valueWidth);
    if (countWidth > BitReader::widestField || valueWidth > BitReader::widestField ||
        entries > std::numeric_limits<int32_t>::max() || fewestBits > bits.bitsLeft()) {
        return CodecResult::invalidData;
    }
    if (entries > 0 && !symbols.allocate(entries)) {
        logMessage("Encode InitDecoder srt failed!\n");
        return CodecResult::outOfMemory;
    }
    uint32_t count = 0;
    for (SymbolRate& symbol : symbols) {
        const bool hasOwnCount = readBits(1) != 0;
        // Without its own count a symbol takes that of the one before it, or 0 if it is the first.
        if (hasOwnCount) count = readBits(countWidth);
        symbol = {readBits(valueWidth), count};
    }
    return overran() ? CodecResult::invalidData : CodecResult::ok;
}

/// Splits the symbols where their counts come closest to halving `total`, until each stands alone. False
/// when a split leaves one side empty. Only the first halves recurse, and their weight halves at least
/// every second level, so no table can exhaust the stack.
bool EntropyCoder::buildTree(std::span<const SymbolRate> symbols, uint32_t node, uint64_t total) {
    while (symbols.size() > 1) {
        // `total` must be the sum of these counts, or the search below could pass the last symbol.
        // Counts 5, 3, 2 split into 5 against 3 and 2, then 3 against 2, giving codes of 1, 2 and
        // 2 bits.
        const uint64_t half = total / 2;
        size_t middle = 0;
        uint64_t below = 0;
        while (below + symbols[middle].count < half) below += symbols[middle++].count;
        const uint64_t above = below + symbols[middle].count;
        const bool middleGoesFirst = above - half <= half - below;
        const size_t firstLength = middleGoesFirst ? middle + 1 : middle;
        const uint64_t firstWeight = middleGoesFirst ? above : below;
        // Counts 0 and 8 would both go first, while counts 7 and 0 would leave the first side
        // empty.
        if (firstLength == 0 || firstLength == symbols.size()) return false;

        const uint32_t firstChild = nextNode;
        nextNode += 2;
        tree[node] = {0, firstChild};
        if (!buildTree(symbols.first(firstLength), firstChild, firstWeight)) return false;
        symbols = symbols.subspan(firstLength);
        node = firstChild + 1;
        total -= firstWeight;
    }
    tree[node] = {symbols.front().value, 0};
    return true;
}

/// `code` holds the `depth` bits that lead to `node`, the first of them lowest.
void EntropyCoder::fillShortcuts(const CodeNode& node, uint32_t code, uint8_t depth) {
    if (node.firstChild == 0) {
        // Repeats the leaf for all values of the bits after its code: the 2-bit code 01 fills
        // entries 1, 5, 9 and so on.
        for (size_t i = code; i < shortcuts.size(); i += size_t{1} << depth) {
            shortcuts[i] = {node.value, depth, true};
        }
    } else if (depth == shortcutBits) {
        // The code is longer than a shortcut, so the entry gives the node's first child instead of
        // a symbol.
        shortcuts[code] = {node.firstChild, depth, false};
    } else {
        fillShortcuts(tree[node.firstChild], code, depth + 1);
        fillShortcuts(tree[node.firstChild + 1], code | 1u << depth, depth + 1);
    }
}

} // namespace ZORUtils
