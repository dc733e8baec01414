// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "archive/archive.h"
#include "window/history_window.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

namespace ostrel::bench {

namespace {

const QDateTime kFirstDay = QDateTime::fromString(QStringLiteral("2026-01-01T08:00:00Z"), Qt::ISODate);

std::unique_ptr<Archive> open_archive(const QString& path)
{
    QString notice;
    std::unique_ptr<Archive> archive = Archive::open(path, notice);
    if (!archive || !notice.isEmpty())
        throw std::runtime_error("archive: " + notice.toStdString());
    return archive;
}

void store_or_throw(Archive& archive, const ReadToStore& read)
{
    QString error;
    if (!archive.store(read, error))
        throw std::runtime_error("store: " + error.toStdString());
}

ReadToStore page_read(int trains, QDateTime when)
{
    return {QString::fromUtf8(kPageStation), when, QStringLiteral("https://timetable.example/search/station/"),
            decoded_page(trains, PageEncoding::Utf8), page_records(trains)};
}

// One new read per iteration (a train number changed each time, so none is taken for an unchanged one): the
// whole transaction, page and records compressed, committed to a real file.
void store_read(benchmark::State& state, int trains)
{
    QTemporaryDir folder;
    const auto archive = open_archive(folder.filePath(QStringLiteral("archive.sqlite")));
    ReadToStore read = page_read(trains, kFirstDay);
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        read.records[0].train_no = "X" + std::to_string(++n);
        read.read_at = kFirstDay.addSecs(n);
        state.ResumeTiming();
        store_or_throw(*archive, read);
    }
}

// The comparison's default: the station's latest read holds the same trains, so the one before it is found and
// read whole. Two lists unpacked and compared as sets, and one read's page.
void latest_differing_read(benchmark::State& state, int trains)
{
    QTemporaryDir folder;
    const auto archive = open_archive(folder.filePath(QStringLiteral("archive.sqlite")));
    ReadToStore read = page_read(trains, kFirstDay);
    read.records[0].train_no = "X1";
    store_or_throw(*archive, read);
    read = page_read(trains, kFirstDay.addDays(1));
    store_or_throw(*archive, read);
    for (auto _ : state) {
        QString error;
        const EarlierRead earlier = archive->latest_differing_read(read.station, read.records, 0, error);
        if (!earlier.differing)
            throw std::runtime_error("latest differing read: " + error.toStdString());
    }
}

// An archive of 10,000 distinct reads over 500 stations, made once.
Archive& archive_of_10000_reads()
{
    static QTemporaryDir folder;
    static const std::unique_ptr<Archive> archive = [] {
        auto made = open_archive(folder.filePath(QStringLiteral("archive.sqlite")));
        std::vector<TrainRecord> one = {page_records(60).front()};
        for (int i = 0; i < 10000; ++i) {
            one[0].train_no = "G" + std::to_string(i); // a new list each time, so each read is stored
            store_or_throw(*made, {QStringLiteral("站%1").arg(i % 500), kFirstDay.addSecs(i), QStringLiteral("a"),
                                   QByteArray("<table></table>"), one});
        }
        return made;
    }();
    return *archive;
}

std::vector<StoredRead> all_reads(Archive& archive)
{
    QString error;
    std::vector<StoredRead> reads = archive.reads({}, error);
    if (reads.size() != 10000 || !error.isEmpty())
        throw std::runtime_error("history lost reads");
    return reads;
}

// Opening the history: the list read from the file, then shown in the history window.
void history_query(benchmark::State& state, int)
{
    Archive& archive = archive_of_10000_reads();
    for (auto _ : state)
        benchmark::DoNotOptimize(all_reads(archive));
}

void history_window_fill(benchmark::State& state, int)
{
    const std::vector<StoredRead> reads = all_reads(archive_of_10000_reads());
    HistoryWindow window;
    for (auto _ : state)
        window.set_reads(reads, {});
}

// A year of daily reads of an unchanged station against one read: the file's size when closed, as counters.
void year_of_unchanged_reads(benchmark::State& state, int trains)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("archive.sqlite"));
        auto archive = open_archive(path);
        store_or_throw(*archive, page_read(trains, kFirstDay));
        archive.reset();
        const double one_read = static_cast<double>(QFileInfo(path).size());
        archive = open_archive(path);
        for (int day = 1; day < 365; ++day)
            store_or_throw(*archive, page_read(trains, kFirstDay.addDays(day)));
        archive.reset();
        const double a_year = static_cast<double>(QFileInfo(path).size());
        state.counters["one_read_bytes"] = one_read;
        state.counters["year_bytes"] = a_year;
        state.counters["year_over_one_read"] = a_year / one_read;
    }
}

} // namespace

void register_archive_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts) {
        const auto named = [trains](std::string name) { return name.append("/").append(std::to_string(trains)); };
        register_checked(named("archive_store_read"), store_read, trains);
        register_checked(named("archive_year_of_unchanged_reads"), year_of_unchanged_reads, trains);
        register_checked(named("archive_latest_differing_read"), latest_differing_read, trains);
    }
    register_checked("archive_history_query/10000_reads", history_query, 0);
    register_checked("archive_history_window_fill/10000_reads", history_window_fill, 0);
}

} // namespace ostrel::bench
