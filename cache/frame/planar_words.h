#pragma once

#include "cache/codec/sg_compressor.h"

/// A particle channel in the order that compresses best: all first components, then all second ones.
class PlanarWords {
public:
    PlanarWords(size_t particleCount, int componentCount);
    ~PlanarWords();
    PlanarWords(const PlanarWords&) = delete;
    PlanarWords& operator=(const PlanarWords&) = delete;

    /// False when there was no memory for the words; nothing else may be called then.
    bool isAllocated() const { return words != nullptr; }

    /// Words that the stream leaves out are zero.
    ZORUtils::CodecResult decode(ZORUtils::SGCompressor<1>& codec, ZORUtils::ByteSpan stream);

    /// Writes the words with all those of one particle together.
    void interleaveInto(float* target) const;

private:
    size_t particles;
    size_t components;
    float* words = nullptr;
};
