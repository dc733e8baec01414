// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include "lookup/page_decoding.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <cmath>

namespace ostrel::cli {

namespace {

CommandLine usage_error(const QString& reason)
{
    CommandLine line;
    line.error = reason;
    line.exit_status = kUsageStatus;
    return line;
}

// One name a line, in UTF-8 or, without a byte-order mark, GBK: the page decoder's own rules tell them apart.
// Blank lines are skipped and each name is trimmed, as editors leave stray spaces and "\r" behind.
std::optional<QStringList> read_station_list(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取站名文件 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(decode_page(file.readAll(), QByteArray()));
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The archive's options. A reason when they are misused; an empty one when the run only uses the archive and needs
// no more checks; nothing when it reads stations as usual.
std::optional<QString> take_archive_options(const QCommandLineParser& parser, Options& options)
{
    options.archive_file = parser.value(QStringLiteral("archive"));
    options.no_archive = parser.isSet(QStringLiteral("no-archive"));
    options.history = parser.isSet(QStringLiteral("history"));
    if (parser.isSet(QStringLiteral("archive")) && options.archive_file.isEmpty())
        return QStringLiteral("--archive 须给出文件名");
    if (parser.isSet(QStringLiteral("from-archive"))) {
        bool number = false;
        const qint64 id = parser.value(QStringLiteral("from-archive")).toLongLong(&number);
        if (!number || id <= 0)
            return QStringLiteral("--from-archive 须为存档中读取的编号：%1").arg(parser.value("from-archive"));
        options.from_archive = id;
    }
    if (!options.history && !options.from_archive)
        return std::nullopt;
    if (options.no_archive || (options.history && options.from_archive))
        return QStringLiteral("--history、--from-archive 与 --no-archive 不能同用");
    if (!options.page_file.isEmpty() || !options.combined_file.isEmpty() || parser.isSet(QStringLiteral("from")))
        return QStringLiteral("--history、--from-archive 不读取车站，不能与 --page、--combined、--from 同用");
    if (options.from_archive && !options.stations.isEmpty())
        return QStringLiteral("--from-archive 不需要站名");
    if (options.stations.size() > 1)
        return QStringLiteral("--history 最多配一个站名，给了%1个").arg(options.stations.size());
    return QString();
}

} // namespace

QString help_text()
{
    return QStringLiteral(
        "用法：ostrel-cli [选项] 站名...\n"
        "逐站读取查列车网的车站时刻表，为每站写出“站名_列车信息.xlsx”和“站名_信息.txt”。\n"
        "\n"
        "选项：\n"
        "  -o, --output 文件夹     文件写入的文件夹（默认：当前工作文件夹）\n"
        "  -f, --from 文件         站名文件，每行一个站名（UTF-8，或不带BOM的GBK），排在参数中的站名之后\n"
        "  --page 文件             读取保存的车站网页而不访问网站（此时只能给一个站名）\n"
        "  --combined 文件.xlsx    另写一个工作簿：每站一个工作表，另有“汇总”工作表，\n"
        "                          列出每站的共/始发/终到/过路趟数和重复信息条数\n"
        "  --delay 秒数            两次访问网站之间的间隔（默认1；可为0）\n"
        "  -q, --quiet             不显示进度，只报告失败\n"
        "  --archive 文件          存档用这个文件（默认：用户数据文件夹中的archive.sqlite，\n"
        "                          或环境变量OSTREL_ARCHIVE所指的文件）\n"
        "  --no-archive            不存档这次的读取\n"
        "  --history [站名]        列出存档中的读取（或某站的），最新的在前，以Tab分隔：\n"
        "                          编号、站名、时间、共、始发、终到、过路、读到次数\n"
        "  --from-archive 编号     不访问网站，把存档中的这次读取导出到 -o 文件夹\n"
        "  -h, --help              显示本帮助\n"
        "  -v, --version           显示版本\n"
        "\n"
        "退出码：0 全部成功；1 有站失败；2 用法错误；130 被Ctrl+C中断。\n");
}

CommandLine parse_command_line(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    const QCommandLineOption output({"o", "output"}, {}, "dir");
    const QCommandLineOption from({"f", "from"}, {}, "file");
    const QCommandLineOption page("page", {}, "file");
    const QCommandLineOption combined("combined", {}, "file");
    const QCommandLineOption delay("delay", {}, "seconds");
    const QCommandLineOption quiet(QStringList{"q", "quiet"});
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption show_version(QStringList{"v", "version"});
    const QCommandLineOption archive("archive", {}, "file");
    const QCommandLineOption no_archive("no-archive");
    const QCommandLineOption history("history");
    const QCommandLineOption from_archive("from-archive", {}, "id");
    parser.addOptions(
        {output, from, page, combined, delay, quiet, help, show_version, archive, no_archive, history, from_archive});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return usage_error(unknown.isEmpty() ? QStringLiteral("选项缺少值（%1）").arg(parser.errorText())
                                             : QStringLiteral("未知选项 %1").arg(unknown.first()));
    }
    CommandLine line;
    if (parser.isSet(help)) {
        line.output = help_text();
        return line;
    }
    if (parser.isSet(show_version)) {
        line.output = QStringLiteral("ostrel-cli %1\n").arg(version);
        return line;
    }

    Options options;
    options.output_dir = parser.isSet(output) ? parser.value(output) : QDir::currentPath();
    options.quiet = parser.isSet(quiet);
    options.combined_file = parser.value(combined);
    options.page_file = parser.value(page);
    if (parser.isSet(delay)) {
        bool number = false;
        const double seconds = parser.value(delay).toDouble(&number);
        if (!number || !std::isfinite(seconds) || seconds < 0 || seconds > 24 * 3600)
            return usage_error(QStringLiteral("--delay 须为0到86400之间的秒数：%1").arg(parser.value(delay)));
        options.delay = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    options.stations = parser.positionalArguments();
    if (std::optional<QString> reason = take_archive_options(parser, options))
        return reason->isEmpty() ? CommandLine{std::move(options), {}, {}, 0} : usage_error(*reason);
    for (const QString& list : parser.values(from)) {
        QString error;
        const auto names = read_station_list(list, error);
        if (!names)
            return usage_error(error);
        options.stations += *names;
    }
    if (options.stations.isEmpty())
        return usage_error(QStringLiteral("没有给出站名"));
    if (options.stations.contains(QString()))
        return usage_error(QStringLiteral("站名不能为空"));
    if (parser.isSet(page) && options.stations.size() != 1)
        return usage_error(QStringLiteral("--page 只能配一个站名，给了%1个").arg(options.stations.size()));
    if (parser.isSet(combined) && options.combined_file.isEmpty())
        return usage_error(QStringLiteral("--combined 须给出文件名"));
    line.options = std::move(options);
    return line;
}

} // namespace ostrel::cli
