/*
 * Counts the entries of `/proc/self/task`, where Linux lists one per thread.
 */
#include "tests/support/thread_count.h"

#include <filesystem>

int test::threadCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}
