// SPDX-License-Identifier: MIT
#include "diagram/diagram_drawing.h"
#include "diagram/diagram_svg.h"
#include "diagram/drawing_stream.h"
#include "diagram_generator.h"
#include "profile/profile_colours.h"
#include "support/cli_process.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ostrel;
using namespace ostrel::diagram;
using ostrel::testing::Finished;

namespace {

const DrawnTrain& drawn(const DiagramDrawing& drawing, const QString& numbers)
{
    for (const DrawnTrain& train : drawing.trains) {
        if (train.numbers == numbers)
            return train;
    }
    ADD_FAILURE() << "not drawn: " << numbers.toStdString();
    static const DrawnTrain none;
    return none;
}

// A program run to its end: the pictures' tool, or poppler's readers of what it wrote.
Finished run(const QString& program, const QStringList& arguments)
{
    return ostrel::testing::CliProcess(program, arguments, QString()).wait();
}

// The pixels near each colour, as pdftoppm drew them; antialiasing shades the edges, so a little slack.
int pixels_near(const QImage& image, std::uint32_t rgb)
{
    const QColor want = QColor::fromRgb(QRgb(rgb));
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor got = QColor::fromRgb(line[x]);
            if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                    std::abs(got.blue() - want.blue()) <=
                24)
                ++count;
        }
    }
    return count;
}

// Each train group of an SVG, by its numbers: its polylines' point counts and its texts.
struct SvgTrain {
    std::vector<int> points;
    QStringList labels;
    QString stroke;
};

std::map<QString, SvgTrain> svg_trains(const QByteArray& svg, QStringList& texts)
{
    std::map<QString, SvgTrain> trains;
    QXmlStreamReader xml(svg);
    SvgTrain* in = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"g" && xml.attributes().value(QLatin1String("class")) == u"train") {
            in = &trains[xml.attributes().value(QLatin1String("data-train")).toString()];
        } else if (xml.isEndElement() && xml.name() == u"g") {
            in = nullptr;
        } else if (xml.isStartElement() && xml.name() == u"polyline" && in) {
            in->points.push_back(int(xml.attributes().value(QLatin1String("points")).split(u' ').size()));
            in->stroke = xml.attributes().value(QLatin1String("stroke")).toString();
        } else if (xml.isStartElement() && xml.name() == u"text") {
            const QString text = xml.readElementText();
            (in ? in->labels : texts).append(text);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return trains;
}

} // namespace

TEST(DiagramDrawing, TrainsRunThroughTheirCallsStopAsStepsAndWrapPastMidnight)
{
    const Diagram diagram = bench::sample_diagram();
    const DiagramDrawing drawing = lay_out(diagram, page_style());
    const QRectF plot = drawing.plot;
    const auto y = [&](std::size_t station) { return station_y(diagram.line, plot, station); };

    // G1 stops at 天津南 from 08:30 to 08:32: a level step there between two sloping runs.
    const DrawnTrain& g1 = drawn(drawing, QStringLiteral("G1"));
    ASSERT_EQ(g1.paths.size(), 1u);
    EXPECT_EQ(g1.paths[0].size(), 8u); // two ends, three stops of two points each
    EXPECT_DOUBLE_EQ(g1.paths[0][1].x(), minute_x(plot, 510));
    EXPECT_DOUBLE_EQ(g1.paths[0][2].x(), minute_x(plot, 512));
    EXPECT_DOUBLE_EQ(g1.paths[0][1].y(), y(1));
    EXPECT_DOUBLE_EQ(g1.paths[0][2].y(), y(1));
    EXPECT_EQ(g1.labels.size(), 2u);
    EXPECT_EQ(g1.labels[0].text, QStringLiteral("G1"));

    // Z281 leaves 北京南 at 22:30 and reaches 济南西 at 02:05: it meets the right edge at 00:00's height, comes
    // back in from the left at the same height, and is labelled by the number it ends under.
    const DrawnTrain& z = drawn(drawing, QStringLiteral("Z281/Z284"));
    ASSERT_EQ(z.paths.size(), 2u);
    const double midnight_y = y(0) + (y(2) - y(0)) * (1440 - 1350) / double(1565 - 1350);
    EXPECT_DOUBLE_EQ(z.paths[0].back().x(), plot.right());
    EXPECT_NEAR(z.paths[0].back().y(), midnight_y, 1e-9);
    EXPECT_DOUBLE_EQ(z.paths[1].front().x(), plot.left());
    EXPECT_NEAR(z.paths[1].front().y(), midnight_y, 1e-9);
    EXPECT_DOUBLE_EQ(z.paths[1].back().x(), minute_x(plot, 1930 - 1440));
    EXPECT_EQ(z.labels.front().text, QStringLiteral("Z281"));
    EXPECT_EQ(z.labels.back().text, QStringLiteral("Z284"));

    // 6001 leaves the line between 南京南 and 济南西: two lines, nothing drawn between them.
    const DrawnTrain& other = drawn(drawing, QStringLiteral("6001"));
    ASSERT_EQ(other.paths.size(), 2u);
    EXPECT_DOUBLE_EQ(other.paths[0].back().y(), y(3));
    EXPECT_DOUBLE_EQ(other.paths[1].front().y(), y(2));

    // Stations sit by their kilometres, named at both edges.
    EXPECT_NEAR((y(1) - y(0)) / (y(4) - y(0)), 122.0 / 1318, 1e-12);
    int named = 0;
    for (const DrawnText& text : drawing.texts)
        named += text.text == QStringLiteral("济南西");
    EXPECT_EQ(named, 2);
}

// Which edges name each station of a line whose kilometres crowd some together.
TEST(DiagramDrawing, StationsTooCloseForTwoNamesAreNamedOnAlternateSides)
{
    Diagram diagram = bench::sample_diagram();
    diagram.line.line.stations = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 3}, {"戊", 600}, {"己", 1200}};
    diagram.line.position = {0, 1, 2, 3, 600, 1200};
    diagram.trains.clear();
    const DiagramDrawing drawing = lay_out(diagram, page_style());
    QString left;
    QString right;
    for (const DrawnText& text : drawing.texts) {
        if (text.anchor == Anchor::End && text.at.x() < drawing.plot.left())
            left += text.text;
        else if (text.at.x() > drawing.plot.right())
            right += text.text;
    }
    // 乙 fits on neither side after 甲: it goes left; 丙 then right, 丁 left again, each where there is most room.
    EXPECT_EQ(left, QStringLiteral("甲乙丁戊己"));
    EXPECT_EQ(right, QStringLiteral("甲丙戊己"));
}

TEST(DiagramDrawing, HiddenTrainsAreLeftOutAndLabelsReadOnTheBackground)
{
    const Diagram diagram = bench::sample_diagram();
    DrawingStyle style = page_style();
    style.shown = {false, true, false, true, false};
    const DiagramDrawing drawing = lay_out(diagram, style);
    ASSERT_EQ(drawing.trains.size(), 2u);
    EXPECT_EQ(drawing.trains[0].numbers, QStringLiteral("C2001"));
    EXPECT_EQ(drawing.trains[1].numbers, QStringLiteral("G1"));
    // The C trains' yellow would not show on white: its line and number are darkened in the same hue, to 3:1.
    // Colours that read already stay the profile's.
    const std::uint32_t yellow = kClassColours[2];
    EXPECT_EQ(drawing.trains[0].colour, readable_colour(yellow, 0xFFFFFF, 0x202020));
    EXPECT_NE(drawing.trains[0].colour, yellow);
    EXPECT_EQ(drawing.trains[0].labels[0].colour, drawing.trains[0].colour);
    const QColor darker = QColor::fromRgb(QRgb(drawing.trains[0].colour));
    EXPECT_NEAR(darker.hueF(), QColor::fromRgb(QRgb(yellow)).hueF(), 0.02);
    EXPECT_EQ(drawing.trains[1].colour, kClassColours[0]);
    EXPECT_EQ(drawing.trains[1].labels[0].colour, kClassColours[0]);
}

TEST(DiagramDrawing, BytesGiveTheSameDrawingBackAndRefuseWhatIsNotOne)
{
    const DiagramDrawing drawing = lay_out(bench::generated_diagram(12, 40), page_style());
    const QByteArray bytes = drawing_bytes(drawing);
    const std::optional<DiagramDrawing> back = drawing_from_bytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(diagram_svg(*back), diagram_svg(drawing));
    for (const QByteArray& broken : {QByteArray(), bytes.left(bytes.size() / 2), bytes + "x", QByteArray(64, '\xff')})
        EXPECT_FALSE(drawing_from_bytes(broken));
}

// The PDF through the program ostrel-cli runs, as ostrel-cli calls it; the SVG beside it read back by another
// reader. Both show the same trains, in the classes' colours.
TEST(DiagramPictures, ACommandLineProgramWritesAnA3VectorPdfAndTheSameDrawingAsSvg)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("京沪段_运行图.pdf"));
    const QString svg = folder.filePath(QStringLiteral("京沪段_运行图.svg"));
    const Finished written = run(QStringLiteral(OSTREL_DIAGRAM_TOOL), {pdf, svg});
    ASSERT_EQ(written.exit_code, 0) << written.err.toStdString();

    const Finished info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.out.contains(
        QRegularExpression(QStringLiteral("Page size: +119[01](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A3\\)"))))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
    // Every font embedded: the "emb" column says yes on each font's row.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << font.toStdString();

    ASSERT_EQ(
        run(QStringLiteral("pdftoppm"), {"-r", "150", "-png", "-singlefile", pdf, folder.filePath("page")}).exit_code,
        0);
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    ASSERT_NEAR(page.width(), 2481, 1);
    ASSERT_NEAR(page.height(), 1754, 1);
    for (const std::uint32_t colour : kClassColours)
        EXPECT_GT(pixels_near(page, readable_colour(colour, 0xFFFFFF, 0x202020)), 100) << std::hex << colour;

    QStringList texts;
    const std::map<QString, SvgTrain> trains = svg_trains(ostrel::testing::contents(svg), texts);
    const std::set<QString> numbers = {"6001", "C2001", "D5", "G1", "Z281/Z284"};
    std::set<QString> found;
    for (const auto& [name, train] : trains)
        found.insert(name);
    EXPECT_EQ(found, numbers);
    EXPECT_EQ(trains.at("Z281/Z284").points, (std::vector<int>{2, 6}));
    EXPECT_EQ(trains.at("G1").stroke, QStringLiteral("#d55e00"));
    EXPECT_EQ(trains.at("Z281/Z284").labels, (QStringList{"Z281", "Z284"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("上海虹桥")));
    EXPECT_TRUE(texts.contains(QStringLiteral("京沪段 运行图")));

    // What the PDF says in text is what the SVG says: every train's numbers and every station.
    const QString pdf_text = run(QStringLiteral("pdftotext"), {pdf, "-"}).out;
    for (const auto& [name, train] : trains) {
        for (const QString& label : train.labels)
            EXPECT_TRUE(pdf_text.contains(label)) << label.toStdString();
    }
    for (const char* station : {"北京南", "天津南", "济南西", "南京南", "上海虹桥"})
        EXPECT_EQ(pdf_text.count(station), 2) << station;
}

TEST(DiagramPictures, WithoutItsPdfPainterTheProgramSaysSoAndWritesNothing)
{
    QTemporaryDir alone;
    const QString tool = alone.filePath(QStringLiteral("diagram-pictures-tool"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTREL_DIAGRAM_TOOL), tool));
    QTemporaryDir out;
    const Finished written = run(tool, {out.filePath("a.pdf"), out.filePath("a.svg")});
    EXPECT_EQ(written.exit_code, 1);
    EXPECT_TRUE(written.err.contains(QStringLiteral("ostrel-pdf"))) << written.err.toStdString();
    EXPECT_TRUE(ostrel::testing::entries(out.path()).isEmpty());
}
