// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace ostrel::testing {

// Address space reserved and never touched, for inputs too large to fill: the code under test must refuse them
// before it reads a byte. Readable where the platform allows it; null when the reservation failed.
class ReservedMemory {
public:
    explicit ReservedMemory(std::size_t size);
    ~ReservedMemory();
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    const char* data() const { return static_cast<const char*>(memory_); }
    std::size_t size() const { return size_; }

private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ostrel::testing
