// SPDX-License-Identifier: MIT
#include "lookup/page_tree.h"

#include "lookup/thread_cpu_clock.h"
#include "lookup/tree_memory.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>

namespace ostrel {

namespace {

// The tree builder's blocks hold pointers, sizes and strings, nothing aligned wider; most are small strings, so
// rounding them up to 16 bytes would cost a tenth of the tree.
constexpr std::size_t kAlignment = std::max({alignof(void*), alignof(std::size_t), alignof(double)});
constexpr std::size_t kChunkSize = kTreeChunkAlignment;
constexpr std::size_t kSlabSize = std::size_t(64) << 10;
constexpr std::size_t kSlabsPerChunk = kChunkSize / kSlabSize;
// Blocks up to this size come in classes of one size each, so that freed ones can be handed out again: the tree
// builder frees a fifth of what it allocates, nearly all of it small (vectors and strings outgrowing their start).
constexpr std::size_t kSmallClasses = 32;
constexpr std::size_t kLargestSmall = kSmallClasses * kAlignment;
// Larger blocks are packed into slabs of their own and never reused; the largest get a block from malloc.
constexpr std::size_t kMixedClass = kSmallClasses;
constexpr std::size_t kLargestInSlab = kSlabSize / 2;
constexpr std::size_t kMaxChunks = 2048;
// Reading the clock costs a system call; the tree builder allocates at least once per token, and no token costs
// it more than a few milliseconds of work, so a look every few hundred allocations keeps the overrun small.
constexpr unsigned kAllocationsPerClockCheck = 256;

struct LargeBlock {
    LargeBlock* previous;
};
constexpr std::size_t kLargeHeader = (sizeof(LargeBlock) + kAlignment - 1) / kAlignment * kAlignment;

std::size_t aligned(std::size_t size)
{
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

// Slab allocation for the tree builder, from 2 MiB chunks. Allocations are where the budget is checked: when it
// runs out, the parse is abandoned by a jump back to PageTree::build, past the tree builder's C frames, which hold
// nothing but memory from this arena. All of it goes at once with the arena, so freeing the tree never walks it.
struct TreeArena {
    explicit TreeArena(const TreeBudget& budget)
        : memory_limit(budget.memory_bytes), cpu_deadline(thread_cpu_time() + budget.cpu_time)
    {
    }
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;
    ~TreeArena()
    {
        for (std::size_t i = 0; i < chunk_count; ++i)
            free_tree_chunk(chunks[i].base, kChunkSize);
        while (large) {
            LargeBlock* previous = large->previous;
            std::free(large);
            large = previous;
        }
    }

    // nullptr once the budget is spent or memory runs out.
    void* take(std::size_t size)
    {
        if (++allocations % kAllocationsPerClockCheck == 0 && thread_cpu_time() > cpu_deadline) {
            refusal = "page costs the tree builder more time than allowed";
            return nullptr;
        }
        size = aligned(size == 0 ? 1 : size);
        if (size > kLargestInSlab)
            return take_large(size);
        const std::size_t slab_class = size <= kLargestSmall ? size / kAlignment - 1 : kMixedClass;
        Fill& fill = fills[slab_class];
        if (fill.freed) {
            void* block = fill.freed;
            fill.freed = *static_cast<void**>(block);
            return block;
        }
        if (fill.end - fill.cursor < static_cast<std::ptrdiff_t>(size)) {
            fill.cursor = new_slab(slab_class);
            if (!fill.cursor)
                return nullptr;
            fill.end = fill.cursor + kSlabSize;
        }
        void* block = fill.cursor;
        fill.cursor += size;
        return block;
    }

    void give_back(void* block)
    {
        const SlabChunk* chunk = chunk_holding(static_cast<unsigned char*>(block));
        if (!chunk)
            return; // a large block: it goes with the arena
        const std::uint8_t slab_class =
            chunk->slab_class[(static_cast<unsigned char*>(block) - chunk->base) / kSlabSize];
        if (slab_class >= kSmallClasses)
            return;
        *static_cast<void**>(block) = fills[slab_class].freed;
        fills[slab_class].freed = block;
    }

private:
    struct SlabChunk {
        unsigned char* base;
        std::uint8_t slab_class[kSlabsPerChunk];
    };
    struct Fill {
        unsigned char* cursor = nullptr;
        unsigned char* end = nullptr;
        void* freed = nullptr; // freed blocks of this class, each holding the next one's address
    };

    bool reserve(std::size_t size)
    {
        if (size > memory_limit - reserved) {
            refusal = "page needs more memory for its tree than allowed";
            return false;
        }
        reserved += size;
        return true;
    }

    void* take_large(std::size_t size)
    {
        if (!reserve(kLargeHeader + size))
            return nullptr;
        auto* block = static_cast<LargeBlock*>(std::malloc(kLargeHeader + size));
        if (!block) {
            refusal = "out of memory building the page's tree";
            return nullptr;
        }
        block->previous = large;
        large = block;
        return reinterpret_cast<unsigned char*>(block) + kLargeHeader;
    }

    unsigned char* new_slab(std::size_t slab_class)
    {
        if (!filling || next_slab == kSlabsPerChunk) {
            if (chunk_count == kMaxChunks || !reserve(kChunkSize))
                return nullptr;
            filling = static_cast<unsigned char*>(allocate_tree_chunk(kChunkSize));
            if (!filling) {
                refusal = "out of memory building the page's tree";
                return nullptr;
            }
            // Kept in address order, for the search that every freed block goes through.
            std::size_t at = chunk_count++;
            for (; at > 0 && chunks[at - 1].base > filling; --at)
                chunks[at] = chunks[at - 1];
            chunks[at] = {filling, {}};
            next_slab = 0;
        }
        SlabChunk* chunk = const_cast<SlabChunk*>(chunk_holding(filling));
        chunk->slab_class[next_slab] = static_cast<std::uint8_t>(slab_class);
        return filling + kSlabSize * next_slab++;
    }

    const SlabChunk* chunk_holding(const unsigned char* address) const
    {
        std::size_t low = 0;
        std::size_t high = chunk_count;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (chunks[middle].base + kChunkSize <= address)
                low = middle + 1;
            else
                high = middle;
        }
        return low < chunk_count && chunks[low].base <= address ? &chunks[low] : nullptr;
    }

public:
    const char* refusal = nullptr; // set before a jump; a plain pointer, as nothing may allocate there
    std::jmp_buf bail_out;

private:
    std::size_t memory_limit;
    std::chrono::nanoseconds cpu_deadline;
    std::size_t reserved = 0;
    unsigned allocations = 0;
    Fill fills[kSmallClasses + 1];
    SlabChunk chunks[kMaxChunks];
    std::size_t chunk_count = 0;
    unsigned char* filling = nullptr; // the chunk new slabs come from
    std::size_t next_slab = 0;
    LargeBlock* large = nullptr;
};

} // namespace ostrel

namespace ostrel {

namespace {

void* allocate(void* arena, std::size_t size)
{
    void* block = static_cast<TreeArena*>(arena)->take(size);
    if (!block)
        std::longjmp(static_cast<TreeArena*>(arena)->bail_out, 1);
    return block;
}

void deallocate(void* arena, void* block)
{
    if (block)
        static_cast<TreeArena*>(arena)->give_back(block);
}

// Kept apart from anything with a destructor: the jump back lands here.
GumboOutput* parse_in(TreeArena& arena, std::string_view html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &allocate;
    options.deallocator = &deallocate;
    options.userdata = &arena;
    // Each recorded parse error copies the stack of open elements: on a broken page that alone is quadratic.
    options.max_errors = 0;
    if (setjmp(arena.bail_out) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, html.empty() ? "" : html.data(), html.size());
}

} // namespace

PageTree::PageTree() = default;
PageTree::PageTree(PageTree&&) noexcept = default;
PageTree& PageTree::operator=(PageTree&&) noexcept = default;
PageTree::~PageTree() = default;

PageTree PageTree::build(std::string_view html_utf8, const TreeBudget& budget)
{
    PageTree tree;
    tree.arena_ = std::make_unique<TreeArena>(budget);
    tree.output_ = parse_in(*tree.arena_, html_utf8);
    if (!tree.output_) {
        tree.refusal_ = tree.arena_->refusal ? tree.arena_->refusal : "the tree builder gave no tree";
        tree.arena_.reset();
    }
    return tree;
}

const GumboInternalNode* PageTree::document() const
{
    return output_ ? output_->document : nullptr;
}

} // namespace ostrel
