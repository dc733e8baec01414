// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace ostrel {

struct TreeArena;

// What building one page's tree may cost. The tree builder has no depth limit of its own and some shapes (deep
// nesting, unclosed formatting elements, thousands of attributes on one tag) cost it time quadratic in their size,
// so the work is bounded from outside: past either limit the page is refused, whatever its shape.
struct TreeBudget {
    std::size_t memory_bytes = std::size_t(160) << 20;
    std::chrono::nanoseconds cpu_time = std::chrono::milliseconds(1500);
};

// The page's element tree as the HTML standard's tree construction builds it (scripting off, as gumbo parses), or
// why it was refused. Every node lives in one arena that goes with the tree, so freeing it never walks the tree.
class PageTree {
public:
    static PageTree build(std::string_view html_utf8, const TreeBudget& budget = {});

    PageTree(PageTree&&) noexcept;
    PageTree& operator=(PageTree&&) noexcept;
    ~PageTree();

    // The document node, or nullptr when refused.
    const GumboInternalNode* document() const;
    const std::string& refusal() const { return refusal_; }

private:
    PageTree();

    std::unique_ptr<TreeArena> arena_;
    GumboInternalOutput* output_ = nullptr; // held in arena_
    std::string refusal_;
};

} // namespace ostrel
