#pragma once

#include "standin/simulator/byte_writer.h"

#include <span>

namespace standin {

/// How a sequence of symbols becomes bits.
enum class SymbolForm {
    shortest,   ///< The code tree, unless fixed width is about as short.
    fixedWidth, ///< As many bits for each symbol as their range needs.
    fullWidth,  ///< 32 bits for each symbol.
    codeTree,   ///< A table of counts, then a path through the tree made from it for each symbol.
};

/// Packs fields of up to 32 bits, least significant bit first, into whole 32-bit words.
class BitWriter {
public:
    BitWriter& put(uint32_t value, int width);

    /// The words written so far, the last one filled up with zeros.
    Bytes finish() const;

private:
    std::vector<uint32_t> words;
    uint64_t pending = 0;
    int pendingBits = 0;
};

/// Entropy codes `symbols`. Shares no code with the decoder, so that each checks the other.
Bytes encodeSymbols(std::span<const int32_t> symbols, SymbolForm form);

} // namespace standin
