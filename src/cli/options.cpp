// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include "cli/compare_command.h"
#include "cli/diagram_command.h"
#include "cli/network_command.h"
#include "cli/route_commands.h"
#include "cli/station_list.h"
#include "lookup/page_decoding.h"

#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <cmath>

namespace ostrel::cli {

namespace {

// Leaves line.options empty, which is how the caller tells a refusal from a run, and sets the
// status to 2.
CommandLine usage_error(const QString& reason)
{
    CommandLine line;
    line.error = reason;
    line.exit_status = kUsageStatus;
    return line;
}

// QCommandLineParser's reasons are English; the same reasons in Chinese. An option that wants a value misses it
// only as the last argument.
QString parse_error(const QCommandLineParser& parser, const QStringList& arguments,
                    const QList<QCommandLineOption>& options)
{
    // An unknown name is looked for first; the checks below assume that every option on the line
    // is a known one.
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return QStringLiteral("未知选项 %1").arg(unknown.first());
    // sliced(1) skips the program's name, and "--" ends the options, so a later argument such as
    // "--quiet=yes" is a plain name and not examined.
    for (const QString& argument : arguments.sliced(1)) {
        if (argument == u"--")
            break;
        const QString name = argument.section(u'=', 0, 0);
        // An option with an empty value name is a switch. For "--quiet=yes", name is "--quiet" and
        // sliced(2) gives "quiet", which matches the switch, so the reason is that it takes no
        // value.
        const auto is_switch = [&name](const QCommandLineOption& option) {
            return option.valueName().isEmpty() && option.names().contains(name.sliced(2));
        };
        // The "--" test must stay ahead of any_of: is_switch cuts two characters off the name,
        // which a shorter argument such as "x" does not have.
        if (argument.startsWith(u"--") && argument.contains(u'=') &&
            std::any_of(options.begin(), options.end(), is_switch))
            return QStringLiteral("选项 %1 不带值").arg(name);
    }
    return QStringLiteral("选项 %1 缺少值").arg(arguments.last());
}

// The archive's options. A reason when they are misused; an empty one when the run only uses the archive and needs
// no more checks; nothing when it reads stations as usual.
std::optional<QString> take_archive_options(const QCommandLineParser& parser, Options& options)
{
    // These three fields are filled in even when the function returns nothing, because an ordinary
    // reading run uses the archive choice as well.
    options.archive_file = parser.value(QStringLiteral("archive"));
    options.no_archive = parser.isSet(QStringLiteral("no-archive"));
    options.history = parser.isSet(QStringLiteral("history"));
    // An absent option and an empty value both read as an empty string; isSet() tells them apart,
    // so an empty file name is refused and not taken for the default archive.
    if (parser.isSet(QStringLiteral("archive")) && options.archive_file.isEmpty())
        return QStringLiteral("--archive 须给出文件名");
    if (parser.isSet(QStringLiteral("from-archive"))) {
        bool number = false;
        // toLongLong() clears number for text that is no integer and for one too large for 64
        // bits. Zero and negative numbers do parse, so they need the separate test.
        const qint64 id = parser.value(QStringLiteral("from-archive")).toLongLong(&number);
        if (!number || id <= 0)
            return QStringLiteral("--from-archive 须为存档中读取的编号：%1").arg(parser.value("from-archive"));
        options.from_archive = id;
    }
    // Neither listing nor exporting stored reads: the caller goes on to the checks of a run that
    // reads stations. The conflicts below concern only those two modes.
    if (!options.history && !options.from_archive)
        return std::nullopt;
    if (options.no_archive || (options.history && options.from_archive))
        return QStringLiteral("--history、--from-archive 与 --no-archive 不能同用");
    if (options.changes)
        return QStringLiteral("--changes 读取车站，不能与 --history、--from-archive 同用");
    if (options.profile)
        return QStringLiteral("--profile 读取车站，不能与 --history、--from-archive 同用");
    // The page and combined names come from the fields the caller filled in beforehand. --from is
    // asked of the parser, since its files have not been read yet at this point.
    if (!options.page_file.isEmpty() || !options.combined_file.isEmpty() || parser.isSet(QStringLiteral("from")))
        return QStringLiteral("--history、--from-archive 不读取车站，不能与 --page、--combined、--from 同用");
    if (options.from_archive && !options.stations.isEmpty())
        return QStringLiteral("--from-archive 不需要站名");
    // stations holds only the names from the arguments here, so this counts what was typed: none
    // lists all stored reads, one lists that station's, two or more are refused.
    if (options.stations.size() > 1)
        return QStringLiteral("--history 最多配一个站名，给了%1个").arg(options.stations.size());
    // An empty reason, unlike nothing, tells the caller that the options are complete and to
    // return them without asking for stations.
    return QString();
}

// The sweep's options. A reason when they are misused; an empty one for --sweep or --sweeps; nothing when the run
// is no sweep.
std::optional<QString> take_sweep_options(const QCommandLineParser& parser, Options& options)
{
    options.list_sweeps = parser.isSet(QStringLiteral("sweeps"));
    options.discover = parser.isSet(QStringLiteral("discover"));
    const bool sweep = parser.isSet(QStringLiteral("sweep"));
    // Options that only shape a sweep are refused without one, so that they are not silently
    // ignored in an ordinary run.
    if (!sweep && !options.list_sweeps) {
        if (options.discover || parser.isSet(QStringLiteral("max-stations")))
            return QStringLiteral("--discover、--max-stations 只用于 --sweep");
        return std::nullopt;
    }
    // options.changes must be set before this function is called; the other conflicts are asked of
    // the parser directly.
    const bool reads_otherwise = parser.isSet(QStringLiteral("page")) || parser.isSet(QStringLiteral("history")) ||
                                 parser.isSet(QStringLiteral("from-archive")) || options.changes;
    if (reads_otherwise || parser.isSet(QStringLiteral("no-archive")) || (sweep && options.list_sweeps))
        return QStringLiteral("--sweep、--sweeps 不能与 --sweeps、--page、--history、--from-archive、--changes、"
                              "--no-archive 同用");
    options.archive_file = parser.value(QStringLiteral("archive"));
    if (parser.isSet(QStringLiteral("archive")) && options.archive_file.isEmpty())
        return QStringLiteral("--archive 须给出文件名");
    // A listing is finished here, before the sweep's name and output folder are looked at, since
    // it needs neither.
    if (options.list_sweeps) {
        if (!options.stations.isEmpty() || parser.isSet(QStringLiteral("from")) || options.discover ||
            parser.isSet(QStringLiteral("max-stations")) || parser.isSet(QStringLiteral("combined")))
            return QStringLiteral("--sweeps 只列出存档中的扫描，不带站名或其他选项");
        return QString();
    }
    // Blanks around the name are dropped, so " a " resumes the sweep "a", and a name of blanks
    // alone counts as missing.
    options.sweep = parser.value(QStringLiteral("sweep")).trimmed();
    if (options.sweep.isEmpty())
        return QStringLiteral("--sweep 须给出扫描的名称");
    // Replaces the current folder that the caller put in as the default. Without -o this becomes
    // empty, which for a sweep means that no station files are written.
    options.output_dir = parser.value(QStringLiteral("output"));
    if (parser.isSet(QStringLiteral("output")) && options.output_dir.isEmpty())
        return QStringLiteral("-o 须给出文件夹");
    // A sweep writes per-station files only into a folder named for them; a profile asked for and not written
    // would be a silent loss.
    if (options.profile && options.output_dir.isEmpty())
        return QStringLiteral("--sweep 与 --profile 同用须以 -o 给出写概况的文件夹");
    // Without the option the default in Options stands. toInt() clears number on overflow, so
    // 3000000000 is refused just as "abc" and 0 are.
    if (parser.isSet(QStringLiteral("max-stations"))) {
        bool number = false;
        options.max_stations = parser.value(QStringLiteral("max-stations")).toInt(&number);
        if (!number || options.max_stations < 1)
            return QStringLiteral("--max-stations 须为正整数：%1").arg(parser.value(QStringLiteral("max-stations")));
    }
    return QString();
}

} // namespace

// The defaults and exit codes in this text are typed by hand: the delay of 1 second, the 5000
// stations, and the statuses 2 and 130. Changing Options' defaults, kUsageStatus or
// kInterruptedStatus means changing them here too. The columns are aligned by spaces, counting a
// Chinese character as two.
QString help_text()
{
    return QStringLiteral(
        "用法：ostrel-cli [选项] 站名...\n"
        "逐站读取查列车网的车站时刻表，为每站写出“站名_列车信息.xlsx”和“站名_信息.txt”。\n"
        "\n"
        "选项：\n"
        "  -o, --output 文件夹     文件写入的文件夹（默认：当前工作文件夹）\n"
        "  -f, --from 文件         站名文件，每行一个站名（UTF-8或GBK，见--encoding），排在参数中的站名之后\n"
        "  --encoding utf-8|gbk    站名文件的编码（默认：按内容判断是UTF-8还是GBK）\n"
        "  --page 文件             读取保存的车站网页而不访问网站（此时只能给一个站名）\n"
        "  --combined 文件.xlsx    另写一个工作簿：每站一个工作表，另有“汇总”工作表，\n"
        "                          列出每站的共/始发/终到/过路趟数和重复信息条数\n"
        "  --delay 秒数            两次访问网站之间的间隔（默认1；可为0）\n"
        "  -q, --quiet             不显示进度，只报告失败\n"
        "  --compare 先前 后来     比较同一车站的两份列表：列车信息工作簿（站名_列车信息.xlsx）\n"
        "                          或存档中的读取（archive:编号，编号见 --history），\n"
        "                          按类别（新增、停开、改号、改始发终到、改点）以制表符分隔列出变化；\n"
        "                          给出 -o 时另写“站名_变化.xlsx”\n"
        "  --archive 文件          存档用这个文件（默认：用户数据文件夹中的archive.sqlite，\n"
        "                          或环境变量OSTREL_ARCHIVE所指的文件）\n"
        "  --no-archive            不存档这次的读取\n"
        "  --history [站名]        列出存档中的读取（或某站的），最新的在前，以Tab分隔：\n"
        "                          编号、站名、时间、共、始发、终到、过路、读到次数\n"
        "  --from-archive 编号     不访问网站，把存档中的这次读取导出到 -o 文件夹\n"
        "  --changes               每站读取后与该站最近一次列车不同的存档比较：在标准输出列出\n"
        "                          “站名<Tab>新增…，不变…”（-q 时也列出），另写“站名_变化.xlsx”；\n"
        "                          与 --combined 同用时合并工作簿另有“变化”工作表\n"
        "  --network-changes [先前 后来]\n"
        "                          比较两个已完成的扫描（不给名字时为最后开始的两个读到过车站的），\n"
        "                          每个车次一行，\n"
        "                          以制表符分隔：类别（新增、停开、改号、改始发终到、改停站、改点）、\n"
        "                          车次、原车次、始发站、终到站、原始发站、原终到站、变化、车站数；\n"
        "                          只比较两个扫描都读取成功的车站；给出 -o 时另写\n"
        "                          “全网变化_先前_后来.xlsx”\n"
        "  --profile               另写“站名_概况.xlsx”：每小时的列车（按类别、按始发/终到/过路）\n"
        "                          及其堆积柱形图，各类首末班、最繁忙时段、最长间隔；\n"
        "                          与 --sweep 同用时写入 -o 文件夹（须给出 -o）\n"
        "  --sweep 名称 [站名...]  扫描：逐站读取并存档，记下每站的结果；名称已有时续扫——已读的站不再访问，\n"
        "                          失败的站重试，新给的站名加在后面。站名也可用 -f 给出；\n"
        "                          只在给出 -o 时写出每站的文件\n"
        "  --discover              扫描时把读到的每个始发站、终到站也加入扫描（按广度优先）\n"
        "  --max-stations 数目     --discover 时扫描最多的车站数（默认5000）\n"
        "  --sweeps                列出存档中的扫描，以Tab分隔：名称、开始、结束、车站数、已读、失败、未读\n"
        "  --train 车次 [--sweep 名称]\n"
        "                          列出车次的经停站（默认取最后开始的、已完成且读到过车站的扫描），\n"
        "                          以Tab分隔：\n"
        "                          站序、站名、到点、开点、停留、日（0、+1…）；没有的时刻写作----\n"
        "  --between 起站 到站 [--sweep 名称]\n"
        "                          列出先经停起站、后经停到站的车次，按起站开点排列，以Tab分隔：\n"
        "                          车次、起站的开点、到站的到点、历时、始发站、终到站\n"
        "  --diagram 起站 到站 | 站名 站名 站名... | --line 文件 [--line-name 线路名]\n"
        "            [--sweep 名称] [--name 线名]\n"
        "                          从扫描绘制一段线路的运行图（默认取最近一次完成的扫描），在 -o 文件夹写出\n"
        "                          “线名.pyetgr”（qETRC、pyETRC可打开，CRSim可导入）、“线名_运行图.pdf”\n"
        "                          和“线名_运行图.svg”；线名默认为“起站-到站”。给两站时按列车的停站\n"
        "                          找出其间的车站；给三站以上时就用这些车站；线路文件可为每行一站\n"
        "                          （可用Tab或逗号后接里程）的UTF-8文本、qETRC的线路CSV或\n"
        "                          qETRC/pyETRC的.pyetgr、.json、.pyetlib。有里程时按里程排列车站，\n"
        "                          否则按列车在相邻两站间的最短运行时分（标尺）。线路、排列方式和\n"
        "                          未列入的车站、列车写到标准错误\n"
        "  -h, --help              显示本帮助\n"
        "  -v, --version           显示版本\n"
        "\n"
        "退出码：0 全部成功；1 有站失败或未尝试；2 用法错误或输出位置无法写入；\n"
        "130 被Ctrl+C、SIGTERM或SIGHUP中断。\n"
        "扫描的退出码：0 每站都已读；1 有站失败、扫描中途停止或另一个进程正在做同一扫描；\n"
        "130 被中断（可用同一命令续扫）。\n"
        "--compare 的退出码：0 已比较（无论有无变化）；1 有一方无法读取或无法写出；2 用法错误。\n"
        "--network-changes 的退出码：0 已比较；1 扫描不存在或未完成、存档无法读取或无法写出；2 用法错误。\n"
        "--train、--between 的退出码：0 已列出；1 存档、扫描、车次或车站不存在；2 用法错误。\n"
        "--diagram 的退出码：0 已写出；1 存档、扫描或车站不存在，线路文件无法使用，线名不能用作文件名，\n"
        "或文件无法写出；2 用法错误。\n"
        "例：ostrel-cli --diagram 北京西 郑州东 -o 运行图\n");
}

// Nothing here means that the choice is valid, not that the options are absent: both may be left
// out, and then the fields stay empty. The sweep's name is trimmed before it is tested, so blanks
// alone are refused.
std::optional<QString> take_stored_reads_choice(const QCommandLineParser& parser, Options& options)
{
    if (parser.isSet(QStringLiteral("sweep")) && parser.value(QStringLiteral("sweep")).trimmed().isEmpty())
        return QStringLiteral("--sweep 须给出扫描的名称");
    options.sweep = parser.value(QStringLiteral("sweep")).trimmed();
    options.archive_file = parser.value(QStringLiteral("archive"));
    if (parser.isSet(QStringLiteral("archive")) && options.archive_file.isEmpty())
        return QStringLiteral("--archive 须给出文件名");
    return std::nullopt;
}

// Tries the modes in a fixed order: help, version, network changes, diagram, route questions,
// compare, sweep, stored reads, and last the ordinary reading of stations. The first one that
// claims the line returns, so later checks do not run for it. A new mode therefore has to be
// placed with care: it must refuse conflicting options itself, because the modes behind it will
// not see the line.
CommandLine parse_command_line(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    // The third argument, the value's name, is what makes an option take a value; without it the
    // option is a switch. parse_error() relies on that difference, so a value option must keep a
    // non-empty name even though the parser's own help is not used.
    const QCommandLineOption output({"o", "output"}, {}, "dir");
    const QCommandLineOption from({"f", "from"}, {}, "file");
    const QCommandLineOption encoding("encoding", {}, "name");
    const QCommandLineOption page("page", {}, "file");
    const QCommandLineOption combined("combined", {}, "file");
    const QCommandLineOption delay("delay", {}, "seconds");
    const QCommandLineOption quiet(QStringList{"q", "quiet"});
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption show_version(QStringList{"v", "version"});
    const QCommandLineOption compare("compare");
    const QCommandLineOption archive("archive", {}, "file");
    const QCommandLineOption no_archive("no-archive");
    const QCommandLineOption history("history");
    const QCommandLineOption from_archive("from-archive", {}, "id");
    const QCommandLineOption changes("changes");
    const QCommandLineOption network_changes("network-changes");
    const QCommandLineOption profile("profile");
    const QCommandLineOption sweep("sweep", {}, "name");
    const QCommandLineOption discover("discover");
    const QCommandLineOption max_stations("max-stations", {}, "count");
    const QCommandLineOption sweeps("sweeps");
    const QCommandLineOption train("train", {}, "number");
    const QCommandLineOption between("between");
    const QCommandLineOption diagram("diagram");
    const QCommandLineOption line_file("line", {}, "file");
    const QCommandLineOption line_name("line-name", {}, "name");
    const QCommandLineOption name("name", {}, "name");
    // Both the parser and parse_error() work from this list. An option declared above but left out
    // here would be reported as unknown when used.
    const QList<QCommandLineOption> all = {
        output,       from,    encoding,   page,    combined,        delay,   quiet,     help,      show_version,
        compare,      archive, no_archive, history, from_archive,    changes, profile,   sweep,     discover,
        max_stations, sweeps,  train,      between, network_changes, diagram, line_file, line_name, name};
    parser.addOptions(all);
    // parse() only reports failure, whereas process() would print its own English message and end
    // the program. Here the reason goes back to the caller in CommandLine.
    if (!parser.parse(arguments))
        return usage_error(parse_error(parser, arguments, all));
    CommandLine line;
    // Help wins over any conflict between modes, since it is answered before they are checked. It
    // does not win over a syntax error: "--help --nope" has already failed above.
    if (parser.isSet(help)) {
        line.output = help_text();
        return line;
    }
    if (parser.isSet(show_version)) {
        line.output = QStringLiteral("ostrel-cli %1\n").arg(version);
        return line;
    }

    Options options;
    // The current folder is the default for runs that write station files. The modes that write
    // only on request overwrite it with the bare value of -o, which is empty when the option is
    // absent.
    options.output_dir = parser.isSet(output) ? parser.value(output) : QDir::currentPath();
    options.quiet = parser.isSet(quiet);
    if (parser.isSet(network_changes)) {
        const bool other_work =
            parser.isSet(from) || parser.isSet(page) || parser.isSet(combined) || parser.isSet(delay) ||
            parser.isSet(history) || parser.isSet(from_archive) || parser.isSet(changes) || parser.isSet(compare) ||
            parser.isSet(train) || parser.isSet(between) || parser.isSet(sweep) || parser.isSet(sweeps) ||
            parser.isSet(discover) || parser.isSet(max_stations) || parser.isSet(profile) || parser.isSet(diagram);
        // --network-changes is a switch, so the names after it arrive as positional arguments:
        // "--network-changes a b" gives the list a, b. Their count is checked there.
        if (const auto error = network_changes_usage_error(parser.positionalArguments(), other_work))
            return usage_error(*error);
        if (parser.isSet(archive) && parser.value(archive).isEmpty())
            return usage_error(QStringLiteral("--archive 须给出文件名"));
        // Both sides of this comparison come from the archive, so a run without one would have
        // nothing to compare.
        if (parser.isSet(no_archive))
            return usage_error(QStringLiteral("--network-changes 比较存档中的扫描，不能与 --no-archive 同用"));
        options.network_changes = true;
        options.stations = parser.positionalArguments();
        // Empty without -o, and run_network_changes() then prints the table and writes no
        // workbook.
        options.output_dir = parser.value(output);
        options.archive_file = parser.value(archive);
        line.options = std::move(options);
        return line;
    }
    // The take functions answer in three ways: nothing means that the line is not theirs and the
    // next mode is tried, an empty reason means that options is complete, and any other text is a
    // usage error. Testing only whether a reason is present would turn accepted lines into errors.
    if (std::optional<QString> reason = take_diagram_options(parser, options))
        return reason->isEmpty() ? CommandLine{std::move(options), {}, {}, 0} : usage_error(*reason);
    if (std::optional<QString> reason = take_route_options(parser, options))
        return reason->isEmpty() ? CommandLine{std::move(options), {}, {}, 0} : usage_error(*reason);
    if (parser.isSet(compare)) {
        const bool other_work = parser.isSet(from) || parser.isSet(page) || parser.isSet(combined) ||
                                parser.isSet(delay) || parser.isSet(history) || parser.isSet(from_archive) ||
                                parser.isSet(changes) || parser.isSet(profile) || parser.isSet(sweep) ||
                                parser.isSet(sweeps);
        // The two sides to compare are positional arguments, as the sweeps' names are above, and
        // are checked before being stored as stations.
        if (const auto error = compare_usage_error(parser.positionalArguments(), other_work))
            return usage_error(*error);
        if (parser.isSet(archive) && parser.value(archive).isEmpty())
            return usage_error(QStringLiteral("--archive 须给出文件名"));
        options.compare = true;
        options.stations = parser.positionalArguments();
        options.output_dir = parser.value(output);
        options.archive_file = parser.value(archive);
        // Kept and not refused, unlike with --network-changes: the two sides may be workbooks,
        // which need no archive.
        options.no_archive = parser.isSet(no_archive);
        line.options = std::move(options);
        return line;
    }
    // Both fields must be set before take_archive_options() runs, because it looks for conflicts
    // in them and not in the parser.
    options.combined_file = parser.value(combined);
    options.page_file = parser.value(page);
    if (parser.isSet(delay)) {
        bool number = false;
        const double seconds = parser.value(delay).toDouble(&number);
        if (!number || !std::isfinite(seconds) || seconds < 0 || seconds > 24 * 3600)
            return usage_error(QStringLiteral("--delay 须为0到86400之间的秒数：%1").arg(parser.value(delay)));
        // Rounds to the nearest millisecond: 0.25 becomes 250, 0.0006 becomes 1 and 0.0004 becomes
        // 0. The upper limit of a day gives 86400000.
        options.delay = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    // Arguments come first; the names from --from are appended further down, which gives the order
    // that Options promises.
    options.stations = parser.positionalArguments();
    // An encoding name is checked even when no --from is given, so a misspelt one is refused and
    // not ignored. Without the option the encoding is detected from the content.
    const auto list_encoding =
        parser.isSet(encoding) ? list_encoding_named(parser.value(encoding)) : std::optional(ListEncoding::Detect);
    if (!list_encoding)
        return usage_error(QStringLiteral("--encoding 须为 utf-8 或 gbk：%1").arg(parser.value(encoding)));
    // These two must be set before the take functions below, which read the fields to find
    // conflicts. Moved after them, --changes with --sweep would no longer be refused.
    options.changes = parser.isSet(changes);
    options.profile = parser.isSet(profile);
    // Asked before the archive's options, so a line with --sweep or --sweeps never reaches
    // take_archive_options(); the sweep's function therefore checks --archive and --no-archive
    // itself.
    if (std::optional<QString> reason = take_sweep_options(parser, options)) {
        if (!reason->isEmpty())
            return usage_error(*reason);
        // A listing has already refused names and --from, so there are no station files to read.
        if (options.list_sweeps)
            return CommandLine{std::move(options), {}, {}, 0};
        // A sweep resumed needs no station; one begun without any is refused when it is found to be new.
        for (const QString& list : parser.values(from)) {
            QString error;
            const auto names = read_station_list(list, *list_encoding, error);
            if (!names)
                return usage_error(error);
            // Several --from files are appended in the order given. The first unreadable one ends
            // the parsing, so a run does not start with part of its stations.
            options.stations += *names;
        }
        // Checked after the files are merged, so an empty argument is caught whatever else
        // supplied names. QString() compares equal to any empty string, not just a null one.
        if (options.stations.contains(QString()))
            return usage_error(QStringLiteral("站名不能为空"));
        return CommandLine{std::move(options), {}, {}, 0};
    }
    // The stored-read modes return here, before the files of --from are opened and before a
    // missing station name is refused; --from-archive has none, and --history may have none.
    if (std::optional<QString> reason = take_archive_options(parser, options))
        return reason->isEmpty() ? CommandLine{std::move(options), {}, {}, 0} : usage_error(*reason);
    // Only runs that read stations get here, and --changes needs the archive for the earlier read
    // to compare with.
    if (options.changes && options.no_archive)
        return usage_error(QStringLiteral("--changes 要与存档比较，不能与 --no-archive 同用"));
    for (const QString& list : parser.values(from)) {
        QString error;
        const auto names = read_station_list(list, *list_encoding, error);
        if (!names)
            return usage_error(error);
        options.stations += *names;
    }
    // Tested after merging, since the names may come from the arguments, from the files or from
    // both.
    if (options.stations.isEmpty())
        return usage_error(QStringLiteral("没有给出站名"));
    if (options.stations.contains(QString()))
        return usage_error(QStringLiteral("站名不能为空"));
    // A saved page holds one station, so the total counts: one argument and a file with two names
    // make 3 and are refused.
    if (parser.isSet(page) && options.stations.size() != 1)
        return usage_error(QStringLiteral("--page 只能配一个站名，给了%1个").arg(options.stations.size()));
    // An empty name would otherwise look the same as no --combined at all, and the workbook asked
    // for would be missing without a word.
    if (parser.isSet(combined) && options.combined_file.isEmpty())
        return usage_error(QStringLiteral("--combined 须给出文件名"));
    // Setting options is what marks the line as a run; output and error stay empty and the status
    // stays 0.
    line.options = std::move(options);
    return line;
}

} // namespace ostrel::cli
