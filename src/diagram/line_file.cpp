// SPDX-License-Identifier: MIT
#include "diagram/line_file.h"

#include "diagram/line_check.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cmath>

namespace ostrel::diagram {

namespace {

// Turns the bytes of a line file into a checked Line, or into a Chinese reason why not.
// read_line_file fetches the bytes and parse_line_file does the rest: size, byte-order mark and
// UTF-8 come first, then the first non-blank byte picks JSON or text, and line_problem judges the
// result of either. In JSON, json_lines gathers the candidates and chosen_line settles on one. The
// inner readers give a bare reason, which refuse wraps with the file's label.
const QString kCsvHeading = QStringLiteral("站名,里程,对里程,等级,显示,单向站,单线,办客,办货");

std::optional<double> km_value(QString text, bool& bad)
{
    text = text.trimmed();
    if (text.startsWith(u'"') && text.endsWith(u'"') && text.size() >= 2)
        text = text.sliced(1, text.size() - 2).trimmed();
    // Blank text means no km and is no fault. The flag is not written on this path, so the caller
    // must pass it in as false.
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const double km = text.toDouble(&number);
    bad = !number || !std::isfinite(km);
    return km;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'"') && text.endsWith(u'"') && text.size() >= 2)
        text = text.sliced(1, text.size() - 2).trimmed();
    return text;
}

// Plain text or qETRC's CSV: a station a line, km after the first separator.
std::optional<Line> text_line(const QString& text, bool csv, QString& error)
{
    Line line;
    const QStringList rows = text.split(u'\n');
    // The CSV's heading is skipped but still counted, so the row number in an error is the one an
    // editor shows.
    for (qsizetype i = csv ? 1 : 0; i < rows.size(); ++i) {
        QString row = rows[i];
        if (row.endsWith(u'\r'))
            row.chop(1);
        if (row.trimmed().isEmpty())
            continue;
        const qsizetype comma = row.indexOf(u',');
        const qsizetype tab = csv ? -1 : row.indexOf(u'\t');
        // The earlier of tab and comma ends the name; with neither, cut is -1 and the whole row is
        // the name. A tab-separated 12,5 therefore reaches km_value whole and is refused as no
        // number.
        const qsizetype cut = tab < 0 || (comma >= 0 && comma < tab) ? comma : tab;
        const QString name = unquoted(cut < 0 ? row : row.left(cut));
        QString km_text = cut < 0 ? QString() : row.sliced(cut + 1);
        // CSV has further fields after the km: 12.5,,1 is cut to 12.5.
        if (csv)
            km_text = km_text.section(u',', 0, 0);
        bool bad = false;
        const std::optional<double> km = km_value(km_text, bad);
        if (bad) {
            error = QStringLiteral("第%1行的里程不是数字：%2").arg(i + 1).arg(km_text.trimmed());
            return std::nullopt;
        }
        line.stations.push_back({name.toStdString(), km});
    }
    return line;
}

struct NamedLine {
    QString name;
    QJsonArray stations;
    // False when licheng holds order numbers; json_line then leaves every station without km.
    bool km = true;
};

void add_line(const QJsonValue& value, bool km, std::vector<NamedLine>& lines)
{
    // A value that is not an object becomes an empty one, so it has no stations array and is
    // passed over.
    const QJsonObject object = value.toObject();
    if (object.value(u"stations").isArray())
        lines.push_back({object.value(u"name").toString(), object.value(u"stations").toArray(), km});
}

std::vector<NamedLine> json_lines(const QJsonDocument& document)
{
    std::vector<NamedLine> lines;
    if (document.isArray()) {
        for (const QJsonValue& entry : document.array())
            add_line(entry, true, lines);
        return lines;
    }
    const QJsonObject top = document.object();
    // A diagram laid out by a ruler keeps order numbers as licheng.
    const QJsonValue ordinate = top.value(u"config").toObject().value(u"ordinate");
    add_line(top.value(u"line"), !(ordinate.isString() && !ordinate.toString().isEmpty()), lines);
    // The ordinate setting applies to the single line above, not to these entries, whose licheng
    // is taken as km.
    for (const QJsonValue& entry : top.value(u"lines").toArray())
        add_line(entry, true, lines);
    return lines;
}

std::optional<NamedLine> chosen_line(std::vector<NamedLine> lines, const std::string& line_name, QString& error)
{
    QStringList names;
    for (const NamedLine& line : lines)
        names.append(line.name.isEmpty() ? QStringLiteral("（无名）") : line.name);
    if (lines.empty()) {
        error = QStringLiteral("文件中没有线路（line.stations 或 lines[].stations）");
        return std::nullopt;
    }
    // A requested name must match exactly even when the file has just one line; among equal names
    // the first wins.
    if (!line_name.empty()) {
        const QString wanted = QString::fromStdString(line_name);
        for (NamedLine& line : lines) {
            if (line.name == wanted)
                return std::move(line);
        }
        error = QStringLiteral("文件中没有名为“%1”的线路；有：%2").arg(wanted, names.join(QStringLiteral("、")));
        return std::nullopt;
    }
    // Without a name, several lines are refused instead of taking the first, and the message lists
    // the choices.
    if (lines.size() > 1) {
        error = QStringLiteral("文件中有%1条线路（%2），请用 --line-name 指定一条")
                    .arg(lines.size())
                    .arg(names.join(QStringLiteral("、")));
        return std::nullopt;
    }
    return std::move(lines.front());
}

std::optional<Line> json_line(const QByteArray& bytes, const std::string& line_name, QString& error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (document.isNull()) {
        error = QStringLiteral("不是可读的JSON（第%1字节：%2）").arg(parse.offset).arg(parse.errorString());
        return std::nullopt;
    }
    std::optional<NamedLine> chosen = chosen_line(json_lines(document), line_name, error);
    if (!chosen)
        return std::nullopt;
    Line line;
    line.name = chosen->name.toStdString();
    for (const QJsonValue& entry : chosen->stations) {
        const QJsonObject station = entry.toObject();
        const QJsonValue km = station.value(u"licheng");
        // A missing zhanming gives an empty name, which line_problem refuses later. A licheng that
        // is not a JSON number just means no km, where the text reader would report an error.
        line.stations.push_back({station.value(u"zhanming").toString().trimmed().toStdString(),
                                 chosen->km && km.isDouble() ? std::optional(km.toDouble()) : std::nullopt});
    }
    return line;
}

bool is_json(const QByteArray& bytes)
{
    // Only the first non-blank byte is looked at. An empty or blank file counts as text, yields no
    // stations and is refused by line_problem.
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[';
    }
    return false;
}

} // namespace

std::optional<Line> parse_line_file(const QByteArray& bytes, const std::string& line_name, const QString& label,
                                    QString& error)
{
    const auto refuse = [&](const QString& reason) {
        error = QStringLiteral("线路文件%1无法使用：%2").arg(label, reason);
        return std::nullopt;
    };
    if (bytes.size() > kMaxLineFileBytes)
        return refuse(QStringLiteral("文件大于%1 MB").arg(kMaxLineFileBytes >> 20));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return refuse(QStringLiteral("文件以字节顺序标记（BOM）开头，请存为不带BOM的UTF-8"));
    // Stateless makes a sequence cut off at the end of the file an error; otherwise the decoder
    // would hold it back, waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refuse(QStringLiteral("文件不是UTF-8文本"));
    QString reason;
    std::optional<Line> line;
    if (is_json(bytes)) {
        line = json_line(bytes, line_name, reason);
    } else if (!line_name.empty()) {
        // The line stays empty here, so the check below refuses with this reason.
        reason = QStringLiteral("文本文件只有一条线路，没有名为“%1”的线路").arg(QString::fromStdString(line_name));
    } else {
        const QString first = text.section(u'\n', 0, 0).trimmed();
        // The heading's first two fields are enough to recognise CSV, so files with fewer or other
        // later columns are still read as such.
        line = text_line(text, first.startsWith(kCsvHeading.section(u',', 0, 1)), reason);
    }
    if (!line)
        return refuse(reason);
    if (const auto problem = line_problem(*line))
        return refuse(*problem);
    return line;
}

std::optional<Line> read_line_file(const QString& path, const std::string& line_name, QString& error)
{
    const QString label = QStringLiteral("“%1”").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开线路文件%1：%2").arg(label, file.errorString());
        return std::nullopt;
    }
    // Never more than one byte past the bound, whatever the file's size says.
    const QByteArray bytes = file.read(kMaxLineFileBytes + 1);
    // Checked before parsing because a read that failed midway can return its first part, which
    // might pass as a shorter line.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("无法读取线路文件%1：%2").arg(label, file.errorString());
        return std::nullopt;
    }
    return parse_line_file(bytes, line_name, label, error);
}

} // namespace ostrel::diagram
