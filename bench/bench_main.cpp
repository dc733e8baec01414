// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr std::string_view kTrainsFlag = "--ostrel_trains=";

// Takes "--ostrel_trains=N[,N...]" out of the arguments before the benchmark library sees them; the sizes default
// to a large real station and a stress size.
std::vector<int> take_train_counts(int& argc, char** argv)
{
    std::vector<int> counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with(kTrainsFlag)) {
            argv[kept++] = argv[i];
            continue;
        }
        std::string list(argument.substr(kTrainsFlag.size()));
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            counts.push_back(std::stoi(list.substr(at, comma - at)));
            at = comma + 1;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (counts.empty())
        counts = {600, 10000};
    return counts;
}

// The offscreen platform warns about every shown top-level window; the warning says nothing about the figures.
void quiet_platform_warnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    // The window stages need a real QApplication; offscreen unless a platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> train_counts;
    try {
        train_counts = take_train_counts(argc, argv);
    } catch (const std::exception&) {
        std::cerr << "usage: ostrel_bench [--ostrel_trains=N[,N...]] [benchmark options]\n";
        return 2;
    }
    qInstallMessageHandler(quiet_platform_warnings);
    QApplication app(argc, argv);
    ostrel::bench::register_stage_benchmarks(train_counts);
    ostrel::bench::register_window_benchmarks(train_counts);
    ostrel::bench::register_hostile_page_benchmarks(*std::max_element(train_counts.begin(), train_counts.end()));
    ostrel::bench::register_pinyin_benchmarks();
    ostrel::bench::register_compare_benchmarks(train_counts);
    ostrel::bench::register_archive_benchmarks(train_counts);
    ostrel::bench::register_route_benchmarks(train_counts);
    ostrel::bench::register_profile_benchmarks(train_counts);
    ostrel::bench::register_diagram_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ostrel::bench::any_benchmark_failed() ? 1 : 0;
}
