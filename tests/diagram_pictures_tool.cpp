// SPDX-License-Identifier: MIT
// Writes the sample diagram's pictures as ostrel-cli does, from a program that like it makes a QCoreApplication and
// links no GUI library: diagram-pictures-tool PDF SVG.
#include "cli/diagram_pictures.h"
#include "diagram_generator.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: diagram-pictures-tool PDF SVG\n", stderr);
        return 2;
    }
    QString error;
    if (!ostrel::cli::write_diagram_pictures(ostrel::bench::sample_diagram(), arguments[1], arguments[2], error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
