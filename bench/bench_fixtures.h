// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "page_generator.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::bench {

// Share of duplicated trains on every page the suite generates: a few dozen groups at 600 trains.
inline constexpr double kDuplicateShare = 0.05;

// Pages, their decoded text and their records, made once per size and checked: a page that does not parse back into
// as many records as it has trains, reads differently in GBK, or has no duplicates would measure the wrong thing.
// They throw on a bad fixture.
const QByteArray& page_bytes(int trains, PageEncoding encoding);
const QByteArray& decoded_page(int trains, PageEncoding encoding);
const std::vector<TrainRecord>& page_records(int trains);
// The information box's text after a query of that page: the duplicate report's messages joined.
const std::string& page_report(int trains);

// Registers fn(state, arg) under name; an exception thrown by it skips the benchmark with an error and makes the
// suite's exit code non-zero, so a broken benchmark cannot pass as a short run.
void register_checked(const std::string& name, std::function<void(benchmark::State&, int)> fn, int arg);
bool any_benchmark_failed();

void register_stage_benchmarks(const std::vector<int>& train_counts);
void register_window_benchmarks(const std::vector<int>& train_counts);
// Pages shaped to be hard for the tree builder, as long as the largest count's page twice over, at most the body cap.
void register_hostile_page_benchmarks(int largest_trains);
// Completion over 20,000 known station names.
void register_pinyin_benchmarks();
void register_compare_benchmarks(const std::vector<int>& train_counts);
void register_archive_benchmarks(const std::vector<int>& train_counts);
// Every route of a generated network rebuilt from its station records; 10,000 stands for a national sweep.
void register_route_benchmarks(const std::vector<int>& train_counts);
// A station's trains per hour: counted, its chart painted, its workbook written.
void register_profile_benchmarks(const std::vector<int>& train_counts);
// A line of 60 stations and 500 trains: painted, zoomed, panned and pointed at in the window, written as PDF and SVG.
void register_diagram_benchmarks();

} // namespace ostrel::bench
