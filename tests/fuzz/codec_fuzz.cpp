// The input is the stream of one compressed channel. It is decoded as a run and as a box.
#include "cache/codec/sg_compressor.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<float> values(512);
    const auto bytes = static_cast<int64_t>(size);
    ZORUtils::SGCompressor<1>().decompress(data, bytes, values.data(), std::ssize(values));
    ZORUtils::SGCompressor<3>().decompress(data, bytes, values.data(), std::ssize(values));
    return 0;
}
