#include "cli/batch.h"
#include "model/data_source.h"

#include <QCoreApplication>

// ostrel-cli: the window's query and export for a list of stations, from a terminal or a script. Qt Core and
// Network only, so it runs with no display.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
    return ostrel::cli::run(ostrel::data_source_url());
}
