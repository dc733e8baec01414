// SPDX-License-Identifier: MIT
#include "cli/network_command.h"

#include "archive/archive.h"
#include "cli/compare_command.h"
#include "cli/progress.h"
#include "cli/run_archive.h"
#include "export/exporter.h"
#include "network/network_export.h"
#include "network/network_table.h"

#include <QDir>

namespace ostrel::cli {

namespace {

// Every line ends with its own newline, so the caller can append the counts line directly. The
// left-out stations follow the summary one per line, each with its reason.
QString coverage_text(const NetworkReport& report)
{
    const StationCoverage& coverage = report.coverage;
    QString text = QStringLiteral("比较“%1”与“%2”：共同读取的%3站；未比较%4站\n")
                       .arg(report.earlier.name, report.later.name)
                       .arg(coverage.compared.size())
                       .arg(coverage.left_out.size());
    for (const LeftOutStation& station : coverage.left_out)
        text += QStringLiteral("未比较：%1（%2）\n")
                    .arg(QString::fromStdString(station.station), QString::fromStdString(station.reason));
    return text;
}

} // namespace

std::optional<QString> network_changes_usage_error(const QStringList& sweeps, bool other_work_given)
{
    // The count is checked first, so a single name is reported as such even when a conflicting
    // option is also given.
    if (sweeps.size() != 0 && sweeps.size() != 2)
        return QStringLiteral("--network-changes 须给出两个扫描名（先前的、后来的），或都不给，给了%1个")
            .arg(sweeps.size());
    if (other_work_given)
        return QStringLiteral("--network-changes 不能与 -f、--page、--combined、--delay、--history、--from-archive、"
                              "--changes、--compare、--train、--between、--sweep、--sweeps 同用");
    if (sweeps.contains(QString()))
        return QStringLiteral("扫描名不能为空");
    return std::nullopt;
}

int run_network_changes(const Options& options)
{
    QString notice;
    const std::unique_ptr<Archive> archive = open_stored_reads(options, notice);
    if (!archive)
        return failed(QStringLiteral("无法读取存档：%1").arg(notice));
    QString error;
    // value() gives an empty string past the end of the list, so a line without names passes two
    // empty ones, which stand for the latest two sweeps.
    const std::optional<NetworkReport> report =
        network_report(*archive, options.stations.value(0), options.stations.value(1), error);
    if (!report)
        return failed(error);
    QString out = tsv_line(network_headings());
    for (const TrainDifference& difference : report->comparison.differences)
        out += tsv_line(network_row(difference));
    // The table goes out before the workbook is tried: when the folder or the export fails,
    // standard output already holds every row although the status is 1.
    print(stdout, out);
    if (!options.quiet)
        print(stderr, coverage_text(*report) + QString::fromStdString(network_counts_line(report->comparison)) + u'\n');
    if (options.output_dir.isEmpty())
        return 0;
    if (!QDir().mkpath(options.output_dir))
        return failed(QStringLiteral("无法创建输出文件夹%1").arg(options.output_dir));
    // The failure message may span several lines; joining them with spaces keeps the reported
    // reason on one.
    if (const auto failure = guarded_export([&] { return export_network_changes(options.output_dir, *report); }))
        return failed(export_failure_message(*failure).replace(u'\n', u' '));
    return 0;
}

} // namespace ostrel::cli
