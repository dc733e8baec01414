// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "compare/schedule_comparison.h"
#include "compare/train_workbook_reader.h"
#include "export/exporter.h"

#include <QTemporaryDir>
#include <stdexcept>

namespace ostrel::bench {

namespace {

// The page's trains after a timetable revision: some retimed, renumbered, rerouted, stopped and added.
std::vector<TrainRecord> revised(std::vector<TrainRecord> records)
{
    std::vector<TrainRecord> later;
    // The index picks the edit, so a page size always gives the same revision. Train 0 is dropped,
    // 1 retimed, 2 renumbered and 3 sent to another terminus. The three edits need indexes ending
    // in 1, 2 and 3, so they never meet on one train.
    for (std::size_t i = 0; i < records.size(); ++i) {
        TrainRecord record = records[i];
        if (i % 97 == 0)
            continue;
        // An index that passes this test ends in 1, so the new time is always 00:01. Trains
        // without a readable departure time keep what they have.
        if (i % 20 == 1 && minutes_of_day(record.pass_departure_time))
            record.pass_departure_time = std::string("00:0").append(std::to_string(i % 10));
        else if (i % 50 == 2)
            record.train_no += "X";
        else if (i % 60 == 3)
            record.end_station += "东";
        later.push_back(std::move(record));
        // Index 0 was already dropped above, so the first added train is N89, right after train
        // 89. At 600 trains 7 are dropped and 6 added, which leaves 599.
        if (i % 89 == 0)
            later.push_back({std::string("N").append(std::to_string(i)), "过路车", "新站", "终点", "12:00", "12:02"});
    }
    return later;
}

void comparison(benchmark::State& state, int trains)
{
    const std::vector<TrainRecord>& earlier = page_records(trains);
    // Built before the loop, so only the comparison is timed.
    const std::vector<TrainRecord> later = revised(earlier);
    for (auto _ : state) {
        const ScheduleComparison result = compare_schedules(earlier, later);
        if (result.changes.empty() || result.counts.unchanged == 0)
            throw std::runtime_error("the revision compared as no change");
    }
}

void workbook_reading(benchmark::State& state, int trains)
{
    QTemporaryDir folder;
    const QString station = QString::fromUtf8(kPageStation);
    // The workbook is written once, untimed; a returned value means failure and holds its message.
    // The folder must outlive the loop, since its destructor deletes the file.
    if (const auto failure = export_schedule(folder.path(), station, sheet_rows(page_records(trains)), {}))
        throw std::runtime_error("export failed: " + *failure);
    // Has to match the file name export_schedule writes.
    const QString path = folder.filePath(station + QStringLiteral("_列车信息.xlsx"));
    for (auto _ : state) {
        const TrainWorkbook read = read_train_workbook(path);
        if (read.records.size() != static_cast<std::size_t>(trains))
            throw std::runtime_error("read back lost rows: " + read.error.toStdString());
    }
}

} // namespace

void register_compare_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts) {
        const auto named = [trains](std::string name) { return name.append("/").append(std::to_string(trains)); };
        register_checked(named("compare"), comparison, trains);
        register_checked(named("read_workbook"), workbook_reading, trains);
    }
}

} // namespace ostrel::bench
