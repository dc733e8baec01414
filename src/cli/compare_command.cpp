// SPDX-License-Identifier: MIT
#include "cli/compare_command.h"

#include "cli/progress.h"
#include "cli/run_archive.h"
#include "compare/change_table.h"
#include "compare/changes_export.h"
#include "compare/train_workbook_reader.h"
#include "export/exporter.h"

#include <QDir>
#include <QFileInfo>

namespace ostrel::cli {

namespace {

// Reads two train lists, compares them and prints one line per change, with a changes workbook
// when an output folder is named. The parser runs compare_usage_error first, so run_compare can
// rely on exactly two well-formed sides. It reads both through one SideReader, earlier side first,
// and nothing reaches standard output until both lists are in memory. The first failure prints its
// reason and ends the run with status 1.
constexpr int kFailedStatus = 1;

// One side's list and the station it is of, read once each; the archive opened for the first side that needs it.
class SideReader {
public:
    // Keeps a reference, so the options must outlive the reader.
    explicit SideReader(const Options& options) : options_(options) {}

    // Nothing when the side cannot be read; `error` then names the side and says why.
    std::optional<std::vector<TrainRecord>> read(const QString& side, QString& station, QString& error)
    {
        // "archive:abc" gives nothing here as well and would be opened as a workbook path;
        // compare_usage_error refuses such a side beforehand.
        const std::optional<qint64> id = stored_read_id(side);
        if (!id) {
            TrainWorkbook book = read_train_workbook(side);
            // Assigned on success too, so callers must test the returned optional and not `error`.
            error = book.error;
            station = station_of_workbook(side);
            return book.ok() ? std::optional(std::move(book.records)) : std::nullopt;
        }
        // Set before the attempt, so an archive that fails to open is not tried again and its
        // notice stays in notice_ as the reason.
        if (!opened_) {
            opened_ = true;
            archive_ = open_stored_reads(options_, notice_);
        }
        // Starts as the notice from opening, which is the reason shown when there is no archive to
        // ask.
        QString reason = notice_;
        std::optional<ArchivedRead> stored;
        if (archive_)
            stored = archive_->read(*id, reason);
        if (!stored) {
            error = QStringLiteral("无法读取“%1”：%2").arg(side, reason);
            return std::nullopt;
        }
        station = stored->read.station;
        return std::move(stored->records);
    }

private:
    const Options& options_;
    bool opened_ = false;
    QString notice_;
    std::unique_ptr<Archive> archive_;
};

} // namespace

// A cell's tab or line break would split its line.
QString tsv_line(const std::vector<std::string>& row)
{
    QStringList cells;
    for (const std::string& cell : row) {
        QString text = QString::fromStdString(cell);
        // "\r\n" goes first so that the pair becomes one space; replacing the single characters
        // first would leave two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\t', u' ').replace(u'\r', u' ');
        cells.append(text.replace(u'\n', u' '));
    }
    return cells.join(u'\t') + u'\n';
}

std::optional<qint64> stored_read_id(const QString& side)
{
    if (!side.startsWith(kStoredReadPrefix))
        return std::nullopt;
    bool number = false;
    // The prefix test above makes the slice valid. "archive:" alone, letters or an overflowing
    // number clear `number`; zero and negatives fail the test below.
    const qint64 id = side.sliced(kStoredReadPrefix.size()).toLongLong(&number);
    return number && id > 0 ? std::optional(id) : std::nullopt;
}

std::optional<QString> compare_usage_error(const QStringList& sides, bool other_work_given)
{
    if (sides.size() != 2)
        return QStringLiteral("--compare 须给出两方（先前的、后来的），给了%1个").arg(sides.size());
    if (other_work_given)
        return QStringLiteral(
            "--compare 不能与 -f、--page、--combined、--delay、--history、--from-archive、--changes 同用");
    for (const QString& side : sides) {
        if (side.startsWith(kStoredReadPrefix) && !stored_read_id(side))
            return QStringLiteral("--compare 的存档一方须为 archive:编号（--history 列出的编号）：%1").arg(side);
    }
    return std::nullopt;
}

QString station_of_workbook(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The longer suffix comes first: "北京_列车信息.xlsx" must give "北京", while ".xlsx" alone would
    // leave "北京_列车信息".
    for (const QString& suffix : {QStringLiteral("_列车信息.xlsx"), QStringLiteral(".xlsx")}) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return name.chopped(suffix.size());
    }
    return name;
}

int run_compare(const Options& options)
{
    std::vector<TrainRecord> lists[2];
    // The later side's: the stored read's station, or the workbook's name.
    QString station;
    SideReader reader(options);
    for (int side = 0; side < 2; ++side) {
        QString error;
        // Both sides write the same `station`, so after the loop it holds the later side's.
        std::optional<std::vector<TrainRecord>> records = reader.read(options.stations[side], station, error);
        if (!records) {
            print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(error));
            return kFailedStatus;
        }
        lists[side] = std::move(*records);
    }
    const ScheduleComparison comparison = compare_schedules(lists[0], lists[1]);
    QString out = tsv_line(change_headings());
    for (const TrainChange& change : comparison.changes)
        out += tsv_line(change_row(change));
    print(stdout, out);
    if (!options.quiet)
        print(stderr, QString::fromStdString(counts_line(comparison.counts)) + u'\n');
    // Empty unless -o was given, because the parser drops the current-folder default for
    // --compare.
    if (options.output_dir.isEmpty())
        return 0;
    if (!QDir().mkpath(options.output_dir)) {
        print(stderr, QStringLiteral("ostrel-cli: 无法创建输出文件夹%1\n").arg(options.output_dir));
        return kFailedStatus;
    }
    if (const auto failure = export_changes(options.output_dir, station, comparison)) {
        // Line breaks in the message become spaces so the error stays on one line.
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(export_failure_message(*failure).replace(u'\n', u' ')));
        return kFailedStatus;
    }
    return 0;
}

} // namespace ostrel::cli
