#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The preview run under a limit of its address space, which the shell that starts it sets. The Windows shell
// cannot set one.
namespace test {

/// Skips its tests under the sanitizers, which reserve more address space than the limits leave.
class PreviewShortOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "The sanitizers reserve more address space than the limits leave.";
#endif
    }
};

/// The shell's commands that limit the preview to `kilobytes` of address space. The library's workers are
/// few, so that their stacks leave room under the limit on any machine.
inline std::string memoryLimit(int64_t kilobytes) {
    return "export RUXO_NUM_THREADS=2; ulimit -v " + std::to_string(kilobytes);
}

} // namespace test
