// SPDX-License-Identifier: MIT
#include "cli/diagram_pictures.h"

#include "cli/pdf_painter_program.h"
#include "diagram/diagram_drawing.h"
#include "diagram/diagram_svg.h"
#include "diagram/drawing_stream.h"
#include "export/safe_file.h"

#include <QProcess>

namespace ostrel::cli {

namespace {

// A national line's PDF takes well under a second; this only bounds a painter that hangs.
constexpr int kPainterMilliseconds = 60'000;
// A point is 1/72 inch and an inch 25.4 mm, so a width of 595 points comes to about 209.9 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72;

// Has a separate program paint the PDF: the drawing goes to its standard input and the PDF comes
// back on its standard output. An empty result means failure, with the reason in `error`.
QByteArray painted_pdf(const diagram::DiagramDrawing& drawing, QString& error)
{
    const QString program = pdf_painter_program();
    if (program.isEmpty()) {
        error = QStringLiteral("找不到绘制PDF的程序ostrel-pdf，请重新安装");
        return {};
    }
    QProcess painter;
    painter.setProcessEnvironment(pdf_painter_environment());
    // Kept apart so that error text never mixes with the PDF's bytes and can be quoted in the
    // message below.
    painter.setProcessChannelMode(QProcess::SeparateChannels);
    painter.start(program, {});
    if (!painter.waitForStarted()) {
        error = QStringLiteral("无法启动ostrel-pdf：%1").arg(painter.errorString());
        return {};
    }
    painter.write(diagram::drawing_bytes(drawing));
    // Ends the painter's input once the buffered bytes are written, so a painter that reads to the
    // end of its input can go on.
    painter.closeWriteChannel();
    if (!painter.waitForFinished(kPainterMilliseconds)) {
        painter.kill();
        // kill only asks for the end; this waits for it before the QProcess is destroyed.
        painter.waitForFinished();
        error = QStringLiteral("ostrel-pdf没有完成运行图的PDF");
        return {};
    }
    const QByteArray pdf = painter.readAllStandardOutput();
    // A crash, a non-zero status and output that is no PDF all count as failure. Empty output
    // fails the last test, so a PDF returned from here is never empty.
    if (painter.exitStatus() != QProcess::NormalExit || painter.exitCode() != 0 || !pdf.startsWith("%PDF")) {
        error = QStringLiteral("ostrel-pdf未能绘制运行图：%1")
                    .arg(QString::fromLocal8Bit(painter.readAllStandardError()).trimmed());
        return {};
    }
    return pdf;
}

bool write_file(const QString& path, const QByteArray& bytes, QString& error)
{
    const std::optional<std::string> failure =
        write_file_replacing(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (failure)
        error = QString::fromStdString(*failure);
    return !failure;
}

} // namespace

bool write_diagram_pictures(const diagram::Diagram& diagram, const QString& pdf_path, const QString& svg_path,
                            QString& error)
{
    // Laid out once, so both pictures show the same drawing.
    const diagram::DiagramDrawing drawing = diagram::lay_out(diagram, diagram::page_style());
    // Both made before either is written, so a painter that fails leaves neither behind.
    const QByteArray pdf = painted_pdf(drawing, error);
    if (pdf.isEmpty())
        return false;
    const QByteArray svg = diagram::diagram_svg(drawing, kMillimetresPerPoint);
    // The SVG is tried only after the PDF is written; if the SVG then fails, the PDF stays.
    return write_file(pdf_path, pdf, error) && write_file(svg_path, svg, error);
}

} // namespace ostrel::cli
