// SPDX-License-Identifier: MIT
// Pages shaped to make building the tree slow or large, each as long as the body the fetcher accepts: the parse must
// end, read or refused, in bounded time and memory. Each reports its CPU time, its wall time and how far the
// resident memory rose while it ran (peak_rise_MB), and the outcome: 1 read, 0 refused, 2 no table (the whole rest
// of the page taken into a comment, say), 3 read but failed as a page with a short row fails.

#include "bench_fixtures.h"

#include "lookup/schedule_parser.h"

#include <fstream>
#include <malloc.h>
#include <string>

namespace ostrel::bench {

namespace {

constexpr std::size_t kBodyCap = std::size_t(8) << 20;

struct Shape {
    const char* name;
    // Gives the i-th repetition; the pieces go before a small timetable until the page reaches its size.
    std::string (*piece)(std::size_t i);
};

const Shape kShapes[] = {
    {"nested_div", [](std::size_t) -> std::string { return "<div>"; }},
    {"nested_span", [](std::size_t) -> std::string { return "<span>"; }},
    {"nested_list", [](std::size_t) -> std::string { return "<ul><li>"; }},
    {"nested_button_object", [](std::size_t) -> std::string { return "<button><object>"; }},
    {"nested_svg", [](std::size_t) -> std::string { return "<svg><g>"; }},
    {"nested_tables", [](std::size_t) -> std::string { return "<table><tr><td>"; }},
    {"nested_tables_no_cells", [](std::size_t) -> std::string { return "<table>"; }},
    {"unclosed_b", [](std::size_t) -> std::string { return "<b>"; }},
    {"unclosed_formatting_with_attributes", [](std::size_t i) { return "<b id=" + std::to_string(i) + ">"; }},
    {"reopened_formatting", [](std::size_t i) { return "<p><i class=" + std::to_string(i) + ">x</p>"; }},
    {"misnested_formatting", [](std::size_t) -> std::string { return "<b><i><u><s><a>x</b></i>y</u></a>z</s>"; }},
    {"formatting_around_blocks", [](std::size_t) -> std::string { return "<a><b><div><p>x</a></b>"; }},
    {"attributes_on_one_tag",
     [](std::size_t i) { return (i == 0 ? "<div" : "") + std::string(" a") + std::to_string(i); }},
    {"comment_run", [](std::size_t i) -> std::string { return i == 0 ? "<!--" : "- -"; }},
    {"many_comments", [](std::size_t) -> std::string { return "<!---->"; }},
    {"stray_end_tags", [](std::size_t) -> std::string { return "</x></p></td>"; }},
};

std::string hostile_page(const Shape& shape, std::size_t size)
{
    const std::string table = "<table><tr><th>车次</th></tr><tr><td>G1<td>x<td>武汉<td>x<td>x<td>1<td>2<td>北京"
                              "</table>";
    std::string page = "<!DOCTYPE html><html><body>";
    for (std::size_t i = 0; page.size() + table.size() < size; ++i)
        page += shape.piece(i);
    return page + table;
}

// Linux's peak resident size, which writing 5 to clear_refs sets back to the present size. Free heap memory is
// handed back first, or the parse could reuse pages that earlier benchmarks left resident and show no rise.
long resident_kb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stol(line.substr(std::string_view(field).size()));
    return 0;
}

void reset_peak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void hostile(benchmark::State& state, const Shape& shape, std::size_t size)
{
    const std::string page = hostile_page(shape, size);
    double peak_rise_mb = 0;
    int outcome = 0;
    for (auto _ : state) {
        reset_peak();
        const long before = resident_kb("VmRSS:");
        const ParseResult result = parse_schedule_page(page, kPageStation);
        peak_rise_mb = std::max(peak_rise_mb, double(resident_kb("VmHWM:") - before) / 1024);
        outcome = result.outcome == ParseOutcome::Parsed              ? 1
                  : result.outcome == ParseOutcome::NoTable           ? 2
                  : result.error.find("gave up") != std::string::npos ? 0
                                                                      : 3;
    }
    state.counters["peak_rise_MB"] = peak_rise_mb;
    state.counters["outcome"] = outcome;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

} // namespace

void register_hostile_page_benchmarks(int largest_trains)
{
    for (std::size_t i = 0; i < std::size(kShapes); ++i)
        register_checked(
            "hostile_page/" + std::string(kShapes[i].name),
            [largest_trains](benchmark::State& state, int shape) {
                // At the stress size the pages are as long as the fetcher's cap; smaller runs scale them down.
                const std::size_t size =
                    std::min<std::size_t>(kBodyCap, 2 * page_bytes(largest_trains, PageEncoding::Utf8).size());
                hostile(state, kShapes[shape], size);
            },
            static_cast<int>(i));
}

} // namespace ostrel::bench
