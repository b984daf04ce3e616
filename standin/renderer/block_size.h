#pragma once

#include <cstdint>

namespace standin {

/// The bytes that the C runtime holds for one of its blocks.
int64_t blockSize(void* block);

} // namespace standin
