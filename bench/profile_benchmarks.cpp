// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "profile/profile_export.h"
#include "profile/station_profile.h"
#include "window/profile_chart.h"

#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>

namespace ostrel::bench {

namespace {

void profile(benchmark::State& state, int trains)
{
    const std::vector<TrainRecord>& records = page_records(trains);
    for (auto _ : state) {
        const StationProfile result = station_profile(records);
        if (result.total != records.size() || !result.busiest_hour)
            throw std::runtime_error("the profile lost trains");
        benchmark::DoNotOptimize(result);
    }
}

// The chart as the profile window shows it, painted whole into an image as a repaint of the window would.
void chart_paint(benchmark::State& state, int trains)
{
    ProfileChart chart;
    chart.resize(700, 320);
    chart.set_profile(station_profile(page_records(trains)));
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        chart.render(&image);
    }
    if (image.pixel(image.width() / 2, image.height() / 2) == 0 && image.pixel(10, 10) == 0 &&
        image.pixel(image.width() / 3, image.height() - 30) == 0)
        throw std::runtime_error("nothing was painted");
}

void workbook(benchmark::State& state, int trains)
{
    QTemporaryDir folder;
    const StationProfile counted = station_profile(page_records(trains));
    const QString station = QString::fromUtf8(kPageStation);
    for (auto _ : state) {
        if (const auto failure = export_profile(folder.path(), station, counted))
            throw std::runtime_error("export failed: " + *failure);
    }
}

} // namespace

void register_profile_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts) {
        const auto named = [trains](std::string name) { return name.append("/").append(std::to_string(trains)); };
        register_checked(named("profile"), profile, trains);
        register_checked(named("profile_chart_paint"), chart_paint, trains);
        register_checked(named("profile_workbook"), workbook, trains);
    }
}

} // namespace ostrel::bench
