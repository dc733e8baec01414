// SPDX-License-Identifier: MIT
#include "cli/diagram_command.h"

#include "cli/diagram_pictures.h"
#include "cli/progress.h"
#include "cli/run_archive.h"
#include "diagram/diagram_file.h"
#include "export/exporter.h"
#include "export/safe_file.h"
#include "route_lookup/stored_diagram.h"

#include <QDir>

namespace ostrel::cli {

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Why the diagram's name cannot name its files, if it cannot.
std::optional<QString> name_refusal(const QString& name)
{
    // An empty name gets its own message before refusal_reason is asked.
    if (name.isEmpty())
        return QStringLiteral("线名不能为空");
    // refusal_reason words its answer for a station's name, so 站名 in it becomes 线名 before the user
    // sees it.
    if (auto reason = refusal_reason(name))
        return QStringLiteral("线名“%1”不能用作文件名：%2").arg(name, reason->replace(QStringLiteral("站名"), "线名"));
    return std::nullopt;
}

// Builds the text for standard error: a heading, one tab-separated row per station numbered from
// 1, then the notes on the line's placement followed by those on the diagram as a whole.
QString line_report(const diagram::Diagram& diagram)
{
    const diagram::PlacedLine& line = diagram.line;
    const bool by_km = line.placement == diagram::Placement::Kilometres;
    QString out = QStringLiteral("线路“%1”：%2站，%3\n")
                      .arg(text(line.line.name))
                      .arg(line.line.stations.size())
                      .arg(by_km ? QStringLiteral("按里程排列") : QStringLiteral("按标尺排列"));
    out += by_km ? QStringLiteral("站序\t站名\t里程\n") : QStringLiteral("站序\t站名\t标尺（分）\n");
    // The third column is the station's km or its place on the ruler in minutes, matching the
    // header chosen above. Kilometres placement has to come with a km for every station here, as
    // the value is read without a check.
    for (std::size_t i = 0; i < line.line.stations.size(); ++i)
        out += QStringLiteral("%1\t%2\t%3\n")
                   .arg(i + 1)
                   .arg(text(line.line.stations[i].name))
                   .arg(by_km ? *line.line.stations[i].km : line.position[i]);
    for (const std::string& note : line.notes)
        out += text(note) + u'\n';
    for (const std::string& note : diagram.notes)
        out += text(note) + u'\n';
    return out;
}

// Turns the command line's choice into what stored_diagram takes. Either the stations or the line
// file is filled, since take_diagram_options refuses both together; a name not given stays empty.
DiagramChoice choice_of(const Options& options)
{
    DiagramChoice choice;
    for (const QString& station : options.stations)
        choice.stations.push_back(station.toStdString());
    choice.line_file = options.line_file;
    choice.line_name = options.line_name.toStdString();
    choice.name = options.diagram_name.toStdString();
    return choice;
}

} // namespace

// The caller must tell three answers apart: nothing means another command, an empty string an
// accepted --diagram line, any other text a misuse. On misuse `options` may already be partly
// filled, so it is not to be run.
std::optional<QString> take_diagram_options(const QCommandLineParser& parser, Options& options)
{
    if (!parser.isSet(QStringLiteral("diagram"))) {
        // Without --diagram these three would have no effect, so they are refused rather than
        // ignored.
        for (const char* own : {"line", "line-name", "name"}) {
            if (parser.isSet(QString::fromLatin1(own)))
                return QStringLiteral("--%1 只用于 --diagram").arg(QString::fromLatin1(own));
        }
        return std::nullopt;
    }
    // Options that belong to other work. One missing from this list would be accepted beside
    // --diagram and silently do nothing, so a new option of another command has to be added here.
    const QStringList others = {"page",     "combined",     "from",    "history",        "from-archive", "changes",
                                "compare",  "no-archive",   "profile", "train",          "between",      "sweeps",
                                "discover", "max-stations", "delay",   "network-changes"};
    for (const QString& other : others) {
        if (parser.isSet(other))
            return QStringLiteral("--diagram 从存档中的扫描绘制运行图，不能与 --%1 同用").arg(other);
    }
    options.diagram = true;
    options.stations = parser.positionalArguments();
    options.line_file = parser.value(QStringLiteral("line"));
    options.line_name = parser.value(QStringLiteral("line-name")).trimmed();
    // isSet tells an explicit empty value from an option that was not given; only the former is an
    // error here.
    if (parser.isSet(QStringLiteral("line")) && options.line_file.isEmpty())
        return QStringLiteral("--line 须给出线路文件");
    if (parser.isSet(QStringLiteral("line-name")) && !parser.isSet(QStringLiteral("line")))
        return QStringLiteral("--line-name 只用于 --line");
    // The value was trimmed above, so a name made only of spaces is refused here too.
    if (parser.isSet(QStringLiteral("line-name")) && options.line_name.isEmpty())
        return QStringLiteral("--line-name 须给出线路名");
    if (!options.line_file.isEmpty() && !options.stations.isEmpty())
        return QStringLiteral("--line 与站名不能同用");
    // With no line file, one station is too few: 北京 alone is refused, 北京 上海 gives the two ends,
    // and three or more are the line's stations in order.
    if (options.line_file.isEmpty() && options.stations.size() < 2)
        return QStringLiteral("--diagram 须给出起站 到站、三个以上的车站，或 --line 线路文件");
    // Qt compares a null string equal to an empty one, so this finds an argument given as "".
    if (options.stations.contains(QString()))
        return QStringLiteral("站名不能为空");
    // Only a name given by the user can be checked now; run_diagram checks one that is made from
    // the stations or comes from the line file.
    if (parser.isSet(QStringLiteral("name"))) {
        options.diagram_name = parser.value(QStringLiteral("name")).trimmed();
        if (const auto refusal = name_refusal(options.diagram_name))
            return *refusal;
    }
    if (auto misuse = take_stored_reads_choice(parser, options))
        return misuse;
    if (parser.isSet(QStringLiteral("output")) && parser.value(QStringLiteral("output")).isEmpty())
        return QStringLiteral("-o 须给出文件夹");
    // An empty string, not std::nullopt, which would tell the caller that the line did not ask for
    // a diagram.
    return QString();
}

int run_diagram(const Options& options)
{
    // A name made of the stations is checked before the archive is asked: nothing is written for it either way.
    if (options.diagram_name.isEmpty() && options.line_file.isEmpty()) {
        // Without a line file there are at least two stations, so front and back exist: 北京 天津 上海
        // is checked as "北京-上海".
        if (const auto refusal = name_refusal(options.stations.front() + u'-' + options.stations.back()))
            return failed(*refusal);
    }
    const std::unique_ptr<Archive> archive = open_stored_reads_telling(options);
    if (!archive)
        return kCommandFailed;
    QString error;
    // On failure there is no diagram and `error` holds the message for the user.
    const std::optional<diagram::Diagram> diagram = stored_diagram(*archive, options.sweep, choice_of(options), error);
    if (!diagram)
        return failed(error);
    const QString name = text(diagram->line.line.name);
    // Checked again on the name the diagram really carries, which may come from a line file and
    // becomes part of all three file names.
    if (const auto refusal = name_refusal(name))
        return failed(*refusal);
    const diagram::DiagramFile file = diagram::diagram_file(*diagram);
    QString report = line_report(*diagram);
    for (const std::string& train : file.left_out)
        report += text(train) + u'\n';
    // left_out has to hold one entry for each train the file lacks: with 120 trains and 3 entries
    // the report says 117. The sizes are unsigned, so more entries than trains would wrap round.
    report += QStringLiteral("列车：%1趟\n").arg(diagram->trains.size() - file.left_out.size());
    // Printed before anything is written, so the user sees the report even when a file then fails.
    print(stderr, report);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(options.output_dir))
        return failed(QStringLiteral("无法创建输出文件夹%1").arg(options.output_dir));
    const QString pyetgr = path_in(options.output_dir, name + QStringLiteral(".pyetgr"));
    if (const auto failure = write_file_replacing(pyetgr, std::string_view(file.bytes.constData(), file.bytes.size())))
        return failed(QStringLiteral("无法写出%1：%2").arg(pyetgr, text(*failure)));
    // The .pyetgr file is already in place by now and stays there if the pictures fail.
    if (!write_diagram_pictures(*diagram, path_in(options.output_dir, name + QStringLiteral("_运行图.pdf")),
                                path_in(options.output_dir, name + QStringLiteral("_运行图.svg")), error))
        return failed(QStringLiteral("无法写出运行图图片：%1").arg(error));
    return 0;
}

} // namespace ostrel::cli
