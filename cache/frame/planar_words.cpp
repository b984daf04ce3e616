/*
 * Holds a channel's floats component by component, as the codec delivers them, and copies them out
 * particle by particle.
 */
#include "cache/frame/planar_words.h"

#include "cache/codec/zeroed_array.h"

// An empty channel still asks for one word, so null words can only mean a failed allocation.
PlanarWords::PlanarWords(size_t particleCount, int componentCount)
    : particles(particleCount), components(static_cast<size_t>(componentCount)) {
    (void)newZeroedArray(words, std::max<size_t>(particles * components, 1));
}

PlanarWords::~PlanarWords() {
    deleteArray(words, particles * components);
}

ZORUtils::CodecResult PlanarWords::decode(ZORUtils::SGCompressor<1>& codec, ZORUtils::ByteSpan stream) {
    return codec.decompress(stream.data(), std::ssize(stream), words,
                            static_cast<int64_t>(particles * components));
}

void PlanarWords::interleaveInto(float* target) const {
    for (size_t particle = 0; particle < particles; ++particle) {
        for (size_t component = 0; component < components; ++component) {
            // With 3 particles, component 1 of particle 1 is word 1 * 3 + 1 = 4.
            std::memcpy(target++, &words[component * particles + particle], sizeof(float));
        }
    }
}
