// SPDX-License-Identifier: MIT
// ostrel-cli's PDF painter, in a process of its own: a drawing's bytes on standard input, the PDF on standard
// output. Text needs a QGuiApplication for its fonts, which cannot live beside ostrel-cli's QCoreApplication, and
// ostrel-cli itself loads no GUI library.
#include "diagram/drawing_stream.h"
#include "picture/binary_stdio.h"
#include "picture/diagram_pdf.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    ostrel::picture::make_stdio_binary();
    QGuiApplication app(argc, argv);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)) {
        std::fputs("cannot open standard input or output\n", stderr);
        return 2;
    }
    const std::optional<ostrel::diagram::DiagramDrawing> drawing = ostrel::diagram::drawing_from_bytes(in.readAll());
    if (!drawing) {
        std::fputs("standard input holds no drawing\n", stderr);
        return 2;
    }
    const QByteArray pdf = ostrel::picture::diagram_pdf(*drawing);
    if (pdf.isEmpty() || out.write(pdf) != pdf.size() || !out.flush()) {
        std::fputs("cannot write the PDF\n", stderr);
        return 1;
    }
    return 0;
}
