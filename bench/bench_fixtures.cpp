// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "duplicates/duplicate_report.h"
#include "lookup/page_decoding.h"
#include "lookup/schedule_parser.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace ostrel::bench {

namespace {

// Builds the benchmark pages and what is derived from them, and keeps each result for the life of
// the process, so benchmarks of the same size share one copy. Each stage asks the one before it:
// the report needs the records, the records need the decoded text in both encodings, and that text
// needs the raw bytes. Benchmarks registered here run inside a wrapper that turns an exception
// into a skipped benchmark and sets this flag, which main reads after the run to choose the exit
// code.
bool failed = false;

template <typename Value, typename Make> const Value& cached(std::map<int, Value>& cache, int trains, Make make)
{
    auto found = cache.find(trains);
    // make() runs before anything is inserted, so when it throws the cache stays as it was and the
    // next request tries again. References handed out earlier stay valid as sizes are added,
    // because std::map does not move its elements.
    if (found == cache.end())
        found = cache.emplace(trains, make()).first;
    return found->second;
}

std::vector<TrainRecord> parsed_records(const QByteArray& text, int trains)
{
    ParseResult parsed =
        parse_schedule_page(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), kPageStation);
    if (parsed.outcome != ParseOutcome::Parsed)
        throw std::runtime_error("generated page does not parse: " + parsed.error);
    if (parsed.records.size() != static_cast<std::size_t>(trains))
        throw std::runtime_error("generated page parses into " + std::to_string(parsed.records.size()) +
                                 " records, not " + std::to_string(trains));
    // The move has to be spelled out: records is a member of a local, not a local itself, so a
    // plain return would copy the list.
    return std::move(parsed.records);
}

std::vector<TrainRecord> checked_records(int trains)
{
    std::vector<TrainRecord> records = parsed_records(decoded_page(trains, PageEncoding::Utf8), trains);
    // The comparison covers order as well as content; the GBK list is then dropped and the UTF-8
    // one kept.
    if (parsed_records(decoded_page(trains, PageEncoding::Gbk), trains) != records)
        throw std::runtime_error("the GBK page reads differently from the UTF-8 page");
    return records;
}

} // namespace

const QByteArray& page_bytes(int trains, PageEncoding encoding)
{
    static std::map<int, QByteArray> utf8_pages;
    static std::map<int, QByteArray> gbk_pages;
    return cached(encoding == PageEncoding::Utf8 ? utf8_pages : gbk_pages, trains, [&] {
        return generate_page({trains, kDuplicateShare, encoding});
    });
}

const QByteArray& decoded_page(int trains, PageEncoding encoding)
{
    static std::map<int, QByteArray> utf8_pages;
    static std::map<int, QByteArray> gbk_pages;
    return cached(encoding == PageEncoding::Utf8 ? utf8_pages : gbk_pages, trains,
                  [&] { return decode_page(page_bytes(trains, encoding), QByteArray()); });
}

const std::vector<TrainRecord>& page_records(int trains)
{
    static std::map<int, std::vector<TrainRecord>> records;
    return cached(records, trains, [&] { return checked_records(trains); });
}

const std::string& page_report(int trains)
{
    static std::map<int, std::string> reports;
    return cached(reports, trains, [&] {
        std::string text;
        for (const std::string& message : duplicate_report(find_duplicate_records(page_records(trains))))
            text += message;
        // At 40 trains the duplicate share of 0.05 comes to 2 trains; at 39 it is 1.95, so smaller
        // pages may have an empty report.
        if (trains >= 40 && text.empty())
            throw std::runtime_error("generated page has no duplicates");
        return text;
    });
}

void register_checked(const std::string& name, std::function<void(benchmark::State&, int)> fn, int arg)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [fn = std::move(fn), arg](benchmark::State& state) {
                                     try {
                                         fn(state, arg);
                                     } catch (const std::exception& e) {
                                         // SkipWithError alone would not change the exit code.
                                         failed = true;
                                         state.SkipWithError(e.what());
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

bool any_benchmark_failed()
{
    return failed;
}

} // namespace ostrel::bench
