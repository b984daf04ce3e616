/*
 * Asks the allocator for a block's usable size, which can exceed the size requested.
 */
#include "standin/renderer/block_size.h"

#include <malloc.h>

int64_t standin::blockSize(void* block) {
    return static_cast<int64_t>(malloc_usable_size(block));
}
