// SPDX-License-Identifier: MIT
#pragma once

#include "support/cli_process.h"
#include "support/https_server.h"
#include "support/station_page.h"

#include <QTemporaryDir>
#include <vector>

namespace ostrel::testing {

// One train's row on one station's page.
struct SiteCall {
    QByteArray station;
    PageRow row;
};

// The local site with the pages a sweep reads, and ostrel-cli run against it with an archive of its own. POSIX only,
// as CliProcess is.
class SweepSite {
public:
    explicit SweepSite(const QString& program);

    // A sweep of every station the calls name, each page listing its calls in the order given; it must succeed.
    void sweep(const QString& name, const std::vector<SiteCall>& calls);
    Finished run(const QStringList& arguments);
    QString file(const QString& name) const { return folder_.filePath(name); }

private:
    QString program_;
    HttpsServer server_;
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
};

} // namespace ostrel::testing
