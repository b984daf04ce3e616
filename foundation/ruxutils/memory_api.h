#pragma once

#include <cstddef>

/// The renderer's memory API. Blocks are aligned to 16 bytes, and a size of 0 still gives a block.
/// When memory runs out the answer is null and errno is ENOMEM. Code that both libraries share goes
/// through heap.h instead.
extern "C" {
void* ruxmalloc(size_t size);
void* ruxcalloc(size_t count, size_t size);
void* ruxrealloc(void* block, size_t size);
/// Accepts null.
void ruxfree(void* block);
}
