// SPDX-License-Identifier: MIT
// Renders the 运行图 window as a user sees it, for the README: ostrel-diagram-screenshot LIGHT.png [DARK.png]; the
// second picture is the same window under a dark palette.
#include "diagram_generator.h"
#include "support/dark_palette.h"
#include "window/diagram_view.h"
#include "window/diagram_window.h"

#include <QApplication>
#include <QStyleFactory>
#include <map>

namespace {

// The generated line under the names and kilometres of the 京沪高铁's northern half, so the picture reads as a
// real line; the trains are the generator's, the same at every run.
ostrel::diagram::Diagram demo_line()
{
    static const std::pair<const char*, double> stations[] = {
        {"北京南", 0},   {"廊坊", 60},    {"天津南", 122}, {"沧州西", 210}, {"德州东", 314}, {"济南西", 406},
        {"泰安", 465},   {"曲阜东", 533}, {"滕州东", 589}, {"枣庄", 627},   {"徐州东", 688}, {"宿州东", 767},
        {"蚌埠南", 844}, {"定远", 897},   {"滁州", 959},   {"南京南", 1023}};
    ostrel::diagram::Diagram demo = ostrel::bench::generated_diagram(std::size(stations), 70, 2027);
    std::map<std::string, std::string> names;
    for (std::size_t i = 0; i < std::size(stations); ++i) {
        ostrel::diagram::LineStation& station = demo.line.line.stations[i];
        names[station.name] = stations[i].first;
        station = {stations[i].first, stations[i].second};
        demo.line.position[i] = stations[i].second;
    }
    for (ostrel::diagram::DiagramTrain& train : demo.trains) {
        train.start_station = names[train.start_station];
        train.end_station = names[train.end_station];
    }
    demo.line.line.name = "京沪高铁北京南-南京南";
    demo.line.notes = {"里程取自线路文件京沪高铁.csv"};
    demo.notes = {"线路由文件给出，16站"};
    return demo;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ostrel::DiagramWindow window(QStringLiteral("/nonexistent/archive.sqlite"));
    window.resize(1280, 800);
    window.show();
    window.show_diagram(demo_line());
    window.view->select(41);
    return ostrel::testing::save_light_and_dark(window, argv[1], argc == 3 ? argv[2] : nullptr) ? 0 : 1;
}
