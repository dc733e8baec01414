// SPDX-License-Identifier: MIT
#include "lookup/tree_memory.h"

#include <malloc.h>

namespace ostrel {

// Large pages need a privilege ordinary users lack, so plain aligned blocks.
void* allocate_tree_chunk(std::size_t size)
{
    return _aligned_malloc(size, kTreeChunkAlignment);
}

void free_tree_chunk(void* chunk, std::size_t)
{
    _aligned_free(chunk);
}

} // namespace ostrel
