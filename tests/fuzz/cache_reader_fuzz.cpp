// The input is a Tuvo file. It is read in full, through to its decoded grids and particles, and as a header.
#include "standin/renderer/memory.h"
#include "tests/support/folders.h"
#include "tests/support/frame_use.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A few bytes can declare a grid of any size.
    standin::memory::limitBlockSize(1 << 20);
    static const std::string path = test::scratchPath("fuzzed.tuv");
    test::writeFile(path, {reinterpret_cast<const char*>(data), size});

    const int64_t blocks = standin::memory::liveBlocks();
    for (const bool headerOnly : {false, true}) {
        ZorvaneFrameData frame;
        if (frame.loadFile(path.c_str(), nullptr, 0.0, true, headerOnly) == ReadResult::ok)
            test::useEverything(frame);
    }
    if (standin::memory::liveBlocks() != blocks) std::abort();
    return 0;
}
