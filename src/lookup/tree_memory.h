// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace ostrel {

// Large blocks for the page tree's arena. A tree of a big page touches tens of megabytes in small steps; where the
// system offers huge pages, the blocks ask for them, which spares most of the page faults (half the tree's build
// time on Linux).
inline constexpr std::size_t kTreeChunkAlignment = std::size_t(2) << 20;

// At least `size` bytes aligned to kTreeChunkAlignment, `size` a multiple of it; nullptr when memory runs out.
void* allocate_tree_chunk(std::size_t size);
void free_tree_chunk(void* chunk, std::size_t size);

} // namespace ostrel
