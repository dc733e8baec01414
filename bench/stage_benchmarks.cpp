// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "duplicates/duplicate_report.h"
#include "export/exporter.h"
#include "lookup/page_decoding.h"
#include "lookup/schedule_parser.h"
#include "model/train_summary.h"

#include <QTemporaryDir>
#include <libxml/HTMLparser.h>
#include <stdexcept>

namespace ostrel::bench {

namespace {

std::string_view text_of(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void decoding(benchmark::State& state, int trains, PageEncoding encoding)
{
    const QByteArray& page = page_bytes(trains, encoding);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_page(page, QByteArray()));
    state.SetBytesProcessed(state.iterations() * page.size());
}

void parse_and_classing(benchmark::State& state, int trains)
{
    const std::string_view page = text_of(decoded_page(trains, PageEncoding::Utf8));
    for (auto _ : state) {
        const ParseResult parsed = parse_schedule_page(page, kPageStation);
        if (parsed.records.size() != static_cast<std::size_t>(trains))
            throw std::runtime_error("parse lost rows: " + parsed.error);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}

// libxml2 alone building its tree, with the parser's own options: the reference parsing and classing is held to.
void bare_libxml2_parse(benchmark::State& state, int trains)
{
    const QByteArray& page = decoded_page(trains, PageEncoding::Utf8);
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;
    for (auto _ : state) {
        htmlDocPtr document =
            htmlReadMemory(page.constData(), static_cast<int>(page.size()), nullptr, "UTF-8", options);
        if (!document)
            throw std::runtime_error("libxml2 gave no document");
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}

// libxml2's events alone, every callback empty: the floor for a reader that builds no tree.
void bare_libxml2_events(benchmark::State& state, int trains)
{
    const QByteArray& page = decoded_page(trains, PageEncoding::Utf8);
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;
    for (auto _ : state) {
        htmlParserCtxtPtr context = htmlNewParserCtxt();
        if (!context)
            throw std::runtime_error("cannot create the HTML parser");
        htmlSAXHandler& sax = *context->sax;
        sax = htmlSAXHandler{};
        sax.startElement = [](void*, const xmlChar*, const xmlChar**) {};
        sax.endElement = [](void*, const xmlChar*) {};
        sax.characters = [](void*, const xmlChar*, int) {};
        xmlFreeDoc(
            htmlCtxtReadMemory(context, page.constData(), static_cast<int>(page.size()), nullptr, "UTF-8", options));
        htmlFreeParserCtxt(context);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}

// What the window runs before it fills the view, once per list: the groups of shared rows, which tint the rows,
// then their report's text.
void duplicate_check(benchmark::State& state, int trains)
{
    const std::vector<TrainRecord>& records = page_records(trains);
    std::size_t messages = 0;
    for (auto _ : state) {
        const std::vector<DuplicateGroup> groups = duplicate_groups(records);
        const QString report = duplicate_report_text(groups);
        messages = groups.size();
        benchmark::DoNotOptimize(report.constData());
    }
    state.counters["messages"] = static_cast<double>(messages);
}

void export_files(benchmark::State& state, int trains)
{
    const std::vector<SheetRow> rows = sheet_rows(page_records(trains));
    const QString report = QString::fromStdString(page_report(trains));
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SheetRow> copy = rows;
        state.ResumeTiming();
        if (const auto failure =
                export_schedule(folder.path(), QString::fromUtf8(kPageStation), std::move(copy), report))
            throw std::runtime_error("export failed: " + *failure);
    }
}

} // namespace

void register_stage_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts) {
        // Appended, not "literal" + string: g++ 12 warns falsely (-Wrestrict) on that form.
        const auto named = [trains](std::string name) { return name.append("/").append(std::to_string(trains)); };
        register_checked(
            named("decode_utf8"), [](auto& state, int n) { decoding(state, n, PageEncoding::Utf8); }, trains);
        register_checked(
            named("decode_gbk"), [](auto& state, int n) { decoding(state, n, PageEncoding::Gbk); }, trains);
        register_checked(named("parse_and_classing"), parse_and_classing, trains);
        register_checked(named("libxml2_bare_parse"), bare_libxml2_parse, trains);
        register_checked(named("libxml2_bare_events"), bare_libxml2_events, trains);
        register_checked(named("duplicate_report"), duplicate_check, trains);
        register_checked(named("export"), export_files, trains);
    }
}

} // namespace ostrel::bench
