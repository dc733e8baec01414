// SPDX-License-Identifier: MIT
// How much a sweep adds to the archive: a first sweep of N stations whose pages are all new, then a second in which
// a share of the stations changed (the rest are only sighted again). Stores through the archive as a sweep does,
// with generated pages parsed as the site's; sizes are the file's after each sweep, its log folded in.
//   ostrel-sweep-growth [STATIONS [TRAINS [CHANGED_PERCENT [ARCHIVE]]]]     (default 3000 150 5, a temporary file)
//   ostrel-sweep-growth --calls ARCHIVE: only time the calls of an archive left by an earlier run

#include "archive/archive.h"
#include "lookup/page_decoding.h"
#include "lookup/station_query.h"
#include "page_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

using ostrel::Archive;

std::unique_ptr<Archive> open_archive(const QString& path)
{
    QString notice;
    std::unique_ptr<Archive> archive = Archive::open(path, notice);
    if (!archive)
        std::fprintf(stderr, "archive: %s\n", qPrintable(notice));
    return archive;
}

QString station_name(int index)
{
    return QStringLiteral("站%1").arg(index, 4, 10, QLatin1Char('0'));
}

// Station `index`'s page as of `version`: each version a different timetable.
ostrel::ReadToStore station_read(int index, int trains, int version)
{
    ostrel::bench::PageOptions options;
    options.trains = trains;
    options.seed = 1000003ULL * static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(version);
    const QByteArray page = ostrel::decode_page(ostrel::bench::generate_page(options), QByteArray());
    ostrel::StationQuery query = ostrel::read_station_page(page, QString::fromUtf8(ostrel::bench::kPageStation));
    return {station_name(index), QDateTime::currentDateTimeUtc(), QStringLiteral("https://timetable.example/"), page,
            std::move(query.records)};
}

// One sweep over every station; `changed(index)` says whose page differs from the last sweep's.
bool sweep(const QString& path, const QString& name, int stations, int trains, int changed_every, int version)
{
    const std::unique_ptr<Archive> archive = open_archive(path);
    QString error;
    const std::optional<ostrel::SweepInfo> info = archive ? archive->open_sweep(name, error) : std::nullopt;
    if (!info)
        return false;
    QStringList names;
    for (int index = 0; index < stations; ++index)
        names.append(station_name(index));
    if (!archive->add_sweep_stations(info->id, names, error))
        return false;
    for (int index = 0; index < stations; ++index) {
        const bool changed = changed_every > 0 && index % changed_every == 0;
        if (!archive->store_in_sweep(info->id, station_read(index, trains, changed ? version : 0), error)) {
            std::fprintf(stderr, "store: %s\n", qPrintable(error));
            return false;
        }
    }
    return archive->set_sweep_finished(info->id, true, error);
}

double cpu_ms(std::clock_t since)
{
    return 1000.0 * static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

// The latest finished sweep's calls, all of them and one train's, in wall and processor time.
int time_calls(const QString& path)
{
    QString error;
    const std::unique_ptr<Archive> archive = open_archive(path);
    const std::optional<ostrel::SweepInfo> latest = archive ? archive->latest_finished_sweep(error) : std::nullopt;
    if (!latest)
        return 1;
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    const std::vector<ostrel::StationCall> calls = archive->sweep_calls(latest->id, {}, error);
    std::printf("sweep_calls, every call (%zu): %lld ms, %.0f ms processor\n", calls.size(),
                static_cast<long long>(timer.elapsed()), cpu_ms(cpu));
    const std::string train = calls.empty() ? std::string() : calls.front().record.train_no;
    timer.restart();
    cpu = std::clock();
    const std::size_t one_train = archive->sweep_calls(latest->id, train, error).size();
    std::printf("sweep_calls, one train (%s, %zu calls): %.2f ms, %.2f ms processor\n", train.c_str(), one_train,
                static_cast<double>(timer.nsecsElapsed()) / 1e6, cpu_ms(cpu));
    return error.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--calls"))
        return time_calls(arguments.value(2));
    const int stations = arguments.value(1, QStringLiteral("3000")).toInt();
    const int trains = arguments.value(2, QStringLiteral("150")).toInt();
    const int changed_percent = arguments.value(3, QStringLiteral("5")).toInt();
    QTemporaryDir folder;
    const QString path = arguments.value(4, folder.filePath(QStringLiteral("archive.sqlite")));
    open_archive(path).reset();
    const qint64 empty = QFileInfo(path).size();

    QElapsedTimer timer;
    timer.start();
    if (!sweep(path, QStringLiteral("第一次"), stations, trains, 0, 0))
        return 1;
    const qint64 first = QFileInfo(path).size();
    const qint64 first_ms = timer.restart();
    const int changed_every = changed_percent > 0 ? 100 / changed_percent : 0;
    if (!sweep(path, QStringLiteral("第二次"), stations, trains, changed_every, 1))
        return 1;
    const qint64 second = QFileInfo(path).size();
    const qint64 second_ms = timer.elapsed();

    std::printf("stations %d, trains per station %d\n", stations, trains);
    std::printf("first sweep (all new):       +%.1f MiB (%lld bytes), %.1f s\n", (first - empty) / 1048576.0,
                static_cast<long long>(first - empty), first_ms / 1000.0);
    std::printf("second sweep (%d%% changed):  +%.1f MiB (%lld bytes), %.1f s, %.1f %% of the first\n", changed_percent,
                (second - first) / 1048576.0, static_cast<long long>(second - first), second_ms / 1000.0,
                100.0 * static_cast<double>(second - first) / static_cast<double>(first - empty));
    return time_calls(path);
}
