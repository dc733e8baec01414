// SPDX-License-Identifier: MIT
#include "support/reserved_memory.h"

#include <windows.h>

namespace ostrel::testing {

ReservedMemory::ReservedMemory(std::size_t size)
{
    // Reserved only: reading it would fault, which is what a test of an early refusal wants.
    memory_ = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (memory_)
        size_ = size;
}

ReservedMemory::~ReservedMemory()
{
    if (memory_)
        VirtualFree(memory_, 0, MEM_RELEASE);
}

} // namespace ostrel::testing
