// SPDX-License-Identifier: MIT
// The plain-page reader against the tree: on every page the reader takes, it must give what the tree gives, outcome
// and records alike. Input: the station name, a line break, then the page's UTF-8.

#include "lookup/plain_page_reader.h"
#include "lookup/schedule_parser.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// A finding: libFuzzer keeps the input that got here.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "plain_page_fuzzer: %s\n", what);
    std::abort();
}

bool same_records(const ostrel::ParseResult& a, const ostrel::ParseResult& b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        if (ostrel::fields(a.records[i]) != ostrel::fields(b.records[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view page(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = page.find('\n');
    const std::string_view station = line_end == std::string_view::npos ? std::string_view() : page.substr(0, line_end);
    page.remove_prefix(line_end == std::string_view::npos ? 0 : line_end + 1);
    // Both readers are given pages already decoded to UTF-8.
    if (!QByteArrayView(page.data(), qsizetype(page.size())).isValidUtf8())
        return -1;

    const std::optional<ostrel::ParseResult> plain = ostrel::read_plain_page(page, station);
    if (!plain)
        return 0;
    const ostrel::ParseResult tree = ostrel::parse_schedule_tree(page, station);
    require(plain->outcome == tree.outcome, "a different outcome from the tree's");
    require(same_records(*plain, tree), "different records from the tree's");
    return 0;
}
