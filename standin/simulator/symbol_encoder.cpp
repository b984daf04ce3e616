#include "standin/simulator/symbol_encoder.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace standin {
namespace {

/// One distinct symbol, less the stream's offset, with its path through the code tree.
struct TableEntry {
    uint32_t value = 0;
    uint32_t count = 0;
    uint64_t code = 0;
    int codeLength = 0;
};

int bitLength(uint64_t value) {
    return static_cast<int>(std::bit_width(value));
}

uint32_t distance(int32_t from, int32_t to) {
    return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
}

std::vector<TableEntry> tableByFallingCount(std::span<const int32_t> symbols, int32_t offset) {
    std::unordered_map<uint32_t, uint32_t> counts;
    for (const int32_t symbol : symbols) ++counts[distance(offset, symbol)];
    std::vector<TableEntry> table;
    for (const auto& [value, count] : counts) table.push_back({value, count});
    std::ranges::sort(table, [](const TableEntry& a, const TableEntry& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return table;
}

/// Halves `entries` by weight until each stands alone; the heavier half takes bit 0.
void assignCodes(std::span<TableEntry> entries, uint64_t total, uint64_t code, int depth) {
    if (entries.size() == 1) {
        entries[0].code = code;
        entries[0].codeLength = depth;
        return;
    }
    const uint64_t half = total / 2;
    size_t left = 0;
    uint64_t weight = 0;
    while (weight + entries[left].count < half) weight += entries[left++].count;
    if (weight + entries[left].count - half <= half - weight) weight += entries[left++].count;
    assignCodes(entries.first(left), weight, code, depth + 1);
    assignCodes(entries.subspan(left), total - weight, code | uint64_t{1} << depth, depth + 1);
}

void writeTable(BitWriter& out, std::span<const TableEntry> table, int32_t offset) {
    const int countWidth = bitLength(table.front().count);
    const int valueWidth = bitLength(std::ranges::max(table, {}, &TableEntry::value).value);
    out.put(0, 8).put(static_cast<uint32_t>(table.size()), 32);
    out.put(static_cast<uint32_t>(offset), 32);
    out.put(static_cast<uint32_t>(countWidth), 6).put(static_cast<uint32_t>(valueWidth), 6);
    uint32_t count = 0;
    for (const TableEntry& entry : table) {
        out.put(entry.count != count, 1);
        if (entry.count != count) out.put(entry.count, countWidth);
        out.put(entry.value, valueWidth);
        count = entry.count;
    }
}

Bytes encodeWithTree(std::span<const int32_t> symbols, int32_t offset) {
    std::vector<TableEntry> table = tableByFallingCount(symbols, offset);
    assignCodes(table, symbols.size(), 0, 0);
    std::unordered_map<uint32_t, const TableEntry*> entryOf;
    for (const TableEntry& entry : table) entryOf[entry.value] = &entry;

    BitWriter out;
    writeTable(out, table, offset);
    for (const int32_t symbol : symbols) {
        const TableEntry& entry = *entryOf[distance(offset, symbol)];
        for (int done = 0; done < entry.codeLength; done += 32) {
            out.put(static_cast<uint32_t>(entry.code >> done), std::min(entry.codeLength - done, 32));
        }
    }
    return out.finish();
}

Bytes encodeWithWidth(std::span<const int32_t> symbols, int32_t offset, int width) {
    BitWriter out;
    out.put(static_cast<uint32_t>(width), 8).put(static_cast<uint32_t>(offset), 32);
    for (const int32_t symbol : symbols) out.put(distance(offset, symbol), width);
    return out.finish();
}

} // namespace

BitWriter& BitWriter::put(uint32_t value, int width) {
    pending |= (value & ((uint64_t{1} << width) - 1)) << pendingBits;
    pendingBits += width;
    if (pendingBits >= 32) {
        words.push_back(static_cast<uint32_t>(pending));
        pending >>= 32;
        pendingBits -= 32;
    }
    return *this;
}

Bytes BitWriter::finish() const {
    ByteWriter out;
    out.putAll(words);
    if (pendingBits > 0) out.put(static_cast<uint32_t>(pending));
    return out.bytes;
}

Bytes encodeSymbols(std::span<const int32_t> symbols, SymbolForm form) {
    if (symbols.empty() || form == SymbolForm::fullWidth) return encodeWithWidth(symbols, 0, 32);

    const auto [lowest, highest] = std::ranges::minmax(symbols);
    const int width = std::min(bitLength(uint64_t{distance(lowest, highest)} + 1), 32);
    if (form != SymbolForm::fixedWidth) {
        Bytes treeCoded = encodeWithTree(symbols, lowest);
        const size_t fixedWidthBytes = symbols.size() * static_cast<size_t>(width) / 8 + 8;
        if (form == SymbolForm::codeTree || treeCoded.size() < fixedWidthBytes) return treeCoded;
    }
    return encodeWithWidth(symbols, lowest, width);
}

} // namespace standin
