#include "duplicates/duplicate_report.h"
#include "export/exporter.h"
#include "lookup/page_decoding.h"
#include "lookup/schedule_parser.h"


#include <QFile>
#include <QFileInfo>
#include <QString>
#include <iostream>

// ostrel-pipeline PAGE STATION OUT_PREFIX: the window's road from page bytes to the two exported files, without
// widgets, so the whole job can be timed as a process. Prints nothing on success; on failure one line on stderr and
// a non-zero exit code.
namespace {

int fail(const std::string& reason)
{
    std::cerr << "ostrel-pipeline: " << reason << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: ostrel-pipeline PAGE STATION OUT_PREFIX\n";
        return 2;
    }
    QFile page_file(QString::fromLocal8Bit(argv[1]));
    if (!page_file.open(QIODevice::ReadOnly))
        return fail("cannot read " + std::string(argv[1]) + ": " + page_file.errorString().toStdString());
    // As the fetcher hands it over: a body with no charset in its header.
    const QByteArray page = ostrel::decode_page(page_file.readAll(), QByteArray());
    page_file.close();

    const QByteArray station = QString::fromLocal8Bit(argv[2]).toUtf8();
    const ostrel::ParseResult parsed =
        ostrel::parse_schedule_page(std::string_view(page.constData(), static_cast<std::size_t>(page.size())),
                                    std::string_view(station.constData(), static_cast<std::size_t>(station.size())));
    if (parsed.outcome == ostrel::ParseOutcome::NoTable)
        return fail("the page holds no table");
    if (parsed.outcome == ostrel::ParseOutcome::Failed)
        return fail("the page does not parse: " + parsed.error);

    // The information box holds exactly the report, each message on a line of its own.
    QString info_text;
    for (const std::string& message : ostrel::duplicate_report(ostrel::find_duplicate_records(parsed.records)))
        info_text += QString::fromStdString(message);

    const QFileInfo prefix(QString::fromLocal8Bit(argv[3]));
    if (const auto failure = ostrel::export_schedule(prefix.path(), prefix.fileName(),
                                                     ostrel::sheet_rows(parsed.records), info_text))
        return fail(*failure);
    return 0;
}
