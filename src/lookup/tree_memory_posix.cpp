// SPDX-License-Identifier: MIT
#include "lookup/tree_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace ostrel {

// Mapped straight from the system: aligned without leaving pieces in the heap, and handed back whole.
void* allocate_tree_chunk(std::size_t size)
{
    const std::size_t mapped = size + kTreeChunkAlignment;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = (start + kTreeChunkAlignment - 1) & ~(kTreeChunkAlignment - 1);
    if (aligned > start)
        munmap(region, aligned - start);
    if (const std::uintptr_t end = start + mapped; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a hint: a system without transparent huge pages carries on with small ones.
    madvise(chunk, size, MADV_HUGEPAGE);
#endif
    return chunk;
}

void free_tree_chunk(void* chunk, std::size_t size)
{
    munmap(chunk, size);
}

} // namespace ostrel
