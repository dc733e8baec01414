// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "lookup/schedule_parser.h"
#include "page_generator.h"

#include <QFileInfo>
#include <QString>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Stores one read after another until the database file and its write-ahead log together reach the
// requested size, then prints how many were stored. The archive is opened first, then a fixed set
// of pages is generated and parsed, and the loop cycles through that set while station, time and
// first train number change. Page and records are kept as a pair, so a read's records come from
// its own page apart from that one number. A file already large enough gets no new reads.
struct GeneratedPage {
    QByteArray page;
    std::vector<ostrel::TrainRecord> records;
};

// A few dozen distinct pages, so compressed pages repeat no more across reads than a real station's do.
std::vector<GeneratedPage> generated_pages(int trains)
{
    std::vector<GeneratedPage> pages;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        ostrel::bench::PageOptions options;
        options.trains = trains;
        options.seed = seed;
        GeneratedPage generated{ostrel::bench::generate_page(options), {}};
        // Parsed once per page here, so the storing loop only copies finished records.
        ostrel::ParseResult parsed = ostrel::parse_schedule_page(
            std::string_view(generated.page.constData(), std::size_t(generated.page.size())),
            ostrel::bench::kPageStation);
        if (parsed.outcome != ostrel::ParseOutcome::Parsed)
            throw std::runtime_error("generated page does not parse: " + parsed.error);
        generated.records = std::move(parsed.records);
        pages.push_back(std::move(generated));
    }
    return pages;
}

} // namespace

// Fills an archive with distinct reads of generated pages over 500 stations until the file reaches a size, for
// timing what opening a large archive costs.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: ostrel-make-archive MEGABYTES OUT_FILE [TRAINS_PER_PAGE]\n";
        return 2;
    }
    qint64 megabytes = 0;
    int trains = 600;
    try {
        megabytes = std::stoll(argv[1]);
        if (argc == 4)
            trains = std::stoi(argv[3]);
    } catch (const std::exception&) {
        std::cerr << "MEGABYTES and TRAINS_PER_PAGE must be numbers\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    QString notice;
    std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(path, notice);
    // Only a null archive stops the run; a notice that comes with an open one is not printed.
    if (!archive) {
        std::cerr << notice.toStdString() << "\n";
        return 1;
    }
    const std::vector<GeneratedPage> pages = generated_pages(trains);
    const QDateTime first = QDateTime::fromString(QStringLiteral("2026-01-01T08:00:00Z"), Qt::ISODate);
    // New QFileInfo objects are made on each call because QFileInfo caches the size it has read.
    // The -wal file counts too, since committed data can sit there before it reaches the main
    // file; when it does not exist its size is 0.
    const auto size = [&path] { return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size(); };
    int stored = 0;
    // The shift turns megabytes into bytes, 1 into 1,048,576. The size is tested before each
    // store, so the last read may carry the file past the target.
    for (; size() < (megabytes << 20); ++stored) {
        // With 40 pages and 500 stations, read 500 returns to the station of read 0 with page 20,
        // dated 8 hours 20 minutes later; read 1000 is back at page 0.
        const GeneratedPage& generated = pages[std::size_t(stored) % pages.size()];
        ostrel::ReadToStore read{QStringLiteral("站%1").arg(stored % 500), first.addSecs(stored * 60),
                                 QStringLiteral("https://timetable.example/search/station/"), generated.page,
                                 generated.records};
        // Changes this read's own copy, not the shared page set. It needs at least one record per
        // page.
        read.records[0].train_no = "X" + std::to_string(stored); // a new list each time, so each read is stored
        QString error;
        if (!archive->store(read, error)) {
            std::cerr << "store: " << error.toStdString() << "\n";
            return 1;
        }
    }
    std::cout << stored << " reads\n";
    return 0;
}
