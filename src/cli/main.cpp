// SPDX-License-Identifier: MIT
#include "cli/allocator.h"
#include "cli/batch.h"
#include "model/data_source.h"

// ostrel-cli: the window's query and export for a list of stations, from a terminal or a script. Qt Core only, and
// Qt Network when a run reads the site, so it runs with no display.
int main(int argc, char** argv)
{
    ostrel::cli::keep_freed_memory_for_the_run();
    return ostrel::cli::run(argc, argv, QStringLiteral(OSTREL_VERSION), ostrel::data_source_url());
}
