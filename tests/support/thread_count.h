#pragma once

namespace test {

/// How many threads this process has, as the system counts them.
int threadCount();

} // namespace test
