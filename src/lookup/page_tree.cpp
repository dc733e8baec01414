// SPDX-License-Identifier: MIT
#include "lookup/page_tree.h"

#include "lookup/thread_cpu_clock.h"

#include <gumbo.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

namespace ostrel {

namespace {

constexpr std::size_t kChunkSize = std::size_t(1) << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// Reading the clock costs a system call; the tree builder allocates at least once per token, and no token costs
// it more than a few milliseconds of work, so a look every few hundred allocations keeps the overrun small.
constexpr unsigned kAllocationsPerClockCheck = 256;

struct Chunk {
    Chunk* previous;
    std::size_t size;
};
constexpr std::size_t kChunkHeader = (sizeof(Chunk) + kAlignment - 1) / kAlignment * kAlignment;

std::size_t aligned(std::size_t size)
{
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

// Bump allocation for the tree builder. Nearly everything it allocates stays in the tree to the end, so freeing
// single blocks is not worth doing; the chunks go all at once. Allocations are where the budget is checked: when
// it runs out, the parse is abandoned by a jump back to PageTree::build, past the tree builder's C frames, which
// hold nothing but memory from this arena.
struct TreeArena {
    explicit TreeArena(const TreeBudget& budget)
        : memory_limit(budget.memory_bytes), cpu_deadline(thread_cpu_time() + budget.cpu_time)
    {
    }
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;
    ~TreeArena()
    {
        while (last) {
            Chunk* previous = last->previous;
            std::free(last);
            last = previous;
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
        // A large block gets a chunk of its own, leaving the current chunk's free space in use.
        if (size > kChunkSize / 4)
            return new_chunk(size);
        if (size > free_bytes) {
            cursor = static_cast<unsigned char*>(new_chunk(kChunkSize));
            if (!cursor)
                return nullptr;
            free_bytes = kChunkSize;
        }
        void* block = cursor;
        cursor += size;
        free_bytes -= size;
        return block;
    }

    // The usable bytes of a new chunk, or nullptr.
    void* new_chunk(std::size_t size)
    {
        const std::size_t wanted = kChunkHeader + size;
        if (wanted > memory_limit - reserved) {
            refusal = "page needs more memory for its tree than allowed";
            return nullptr;
        }
        auto* chunk = static_cast<Chunk*>(std::malloc(wanted));
        if (!chunk) {
            refusal = "out of memory building the page's tree";
            return nullptr;
        }
        *chunk = {last, wanted};
        last = chunk;
        reserved += wanted;
        return reinterpret_cast<unsigned char*>(chunk) + kChunkHeader;
    }

    std::size_t memory_limit;
    std::chrono::nanoseconds cpu_deadline;
    std::size_t reserved = 0;
    unsigned allocations = 0;
    Chunk* last = nullptr;
    unsigned char* cursor = nullptr;
    std::size_t free_bytes = 0;
    const char* refusal = nullptr; // set before a jump; a plain pointer, as nothing may allocate there
    std::jmp_buf bail_out;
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

void deallocate(void*, void*) {}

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
