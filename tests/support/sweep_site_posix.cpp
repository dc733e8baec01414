// SPDX-License-Identifier: MIT
#include "support/sweep_site.h"

#include "support/site_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace ostrel::testing {

// Serves made-up station pages locally and runs the program against them, with one archive shared
// by all runs of an object, so later runs see earlier sweeps. The environment is built from the
// server and the folder, so both must stay declared before it in the class.
SweepSite::SweepSite(const QString& program)
    : program_(program), environment_(site_environment(server_, folder_.path()))
{
}

void SweepSite::sweep(const QString& name, const std::vector<SiteCall>& calls)
{
    // Gathers each station's rows into one page; the map also sorts the stations by their bytes,
    // so they are swept in that order, not in the order of the calls.
    std::map<QByteArray, QByteArray> rows;
    for (const SiteCall& call : calls)
        rows[call.station] += station_row(call.row);
    QStringList arguments = {"--sweep", name, "--delay", "0"};
    for (const auto& [station, html] : rows) {
        server_.set_response(search_target(station), Response::page(station_page_around(html)));
        arguments.append(QString::fromUtf8(station));
    }
    const Finished done = run(arguments);
    ASSERT_EQ(done.exit_code, 0) << done.err.toStdString();
}

Finished SweepSite::run(const QStringList& arguments)
{
    const QStringList archive = {"--archive", folder_.filePath(QStringLiteral("archive.sqlite"))};
    return CliProcess(program_, archive + arguments, folder_.path(), environment_).wait();
}

} // namespace ostrel::testing
