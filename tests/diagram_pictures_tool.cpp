// SPDX-License-Identifier: MIT
// Writes the sample diagram's pictures as ostrel-cli does, from a program that like it makes a QCoreApplication and
// links no GUI library: diagram-pictures-tool PDF SVG [STATIONS TRAINS], the last two for a generated line instead.
#include "cli/diagram_pictures.h"
#include "diagram_generator.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 && arguments.size() != 5) {
        std::fputs("usage: diagram-pictures-tool PDF SVG [STATIONS TRAINS]\n", stderr);
        return 2;
    }
    const ostrel::diagram::Diagram diagram =
        arguments.size() == 5 ? ostrel::bench::generated_diagram(arguments[3].toULong(), arguments[4].toULong())
                              : ostrel::bench::sample_diagram();
    QString error;
    if (!ostrel::cli::write_diagram_pictures(diagram, arguments[1], arguments[2], error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
