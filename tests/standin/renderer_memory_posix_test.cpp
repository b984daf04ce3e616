// The limit of the process's memory is set with the calls of POSIX.
#include "foundation/ruxutils/memory_api.h"
#include "standin/renderer/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>

namespace {

TEST(StandinMemory, RecordsAReallocationThatTheSystemRefuses) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "The sanitizers' allocators stop the program where the system refuses.";
#endif
    // Below what the books refuse by themselves, so that the system is asked, and far above the limit.
    constexpr size_t gigabyte = size_t{1} << 30, asked = 64 * gigabyte;
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &unlimited), 0);
    rlimit limited = unlimited;
    limited.rlim_cur = std::min<rlim_t>(unlimited.rlim_cur, 16 * gigabyte);

    standin::memory::forgetFailedRequests();
    auto* block = static_cast<char*>(ruxmalloc(8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "kept", 5);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    void* moved = ruxrealloc(block, asked);
    setrlimit(RLIMIT_AS, &unlimited);

    EXPECT_EQ(moved, nullptr);
    EXPECT_STREQ(block, "kept");
    EXPECT_EQ(standin::memory::largestFailedRequest(), static_cast<int64_t>(asked));
    ruxfree(moved ? moved : block);
    standin::memory::forgetFailedRequests();
}

} // namespace
