// SPDX-License-Identifier: MIT
#include "support/reserved_memory.h"

#include <sys/mman.h>

namespace ostrel::testing {

// Maps read-only pages without reserving swap for them; pointer and size are stored together, only
// on success, so the destructor unmaps exactly that range.
ReservedMemory::ReservedMemory(std::size_t size)
{
    void* memory = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory != MAP_FAILED) {
        memory_ = memory;
        size_ = size;
    }
}

ReservedMemory::~ReservedMemory()
{
    if (memory_)
        munmap(memory_, size_);
}

} // namespace ostrel::testing
