// SPDX-License-Identifier: MIT
#include "diagram_generator.h"
#include "network_archive.h"
#include "profile/profile_colours.h"
#include "support/box_recorder.h"
#include "support/dark_palette.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "window/chart_painting.h"
#include "window/compare_launcher.h"
#include "window/diagram_filters.h"
#include "window/diagram_line_picker.h"
#include "window/diagram_view.h"
#include "window/diagram_window.h"
#include "window/route_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Counts from 0 among all the diagram's trains, as select() and selected() do. It matches a place
// in the drawing's own list only while no train is hidden.
constexpr std::size_t kG1 = 3; // the sample's trains in number order: 6001, C2001, D5, G1, Z281/Z284

// Shows the sample diagram directly, so the archive path can name a file that does not exist. The
// helpers read the view's current drawing at each call, so they follow any zoom, pan or toggle
// made before them.
struct DiagramFixture {
    DiagramFixture() : window(QStringLiteral("/nonexistent/archive.sqlite"))
    {
        // A fixed size, because several tests point at fixed pixel positions in the view.
        window.resize(1200, 800);
        window.show();
        window.show_diagram(bench::sample_diagram());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A point of the widget on a train's line: `share` of the way along one of its segments.
    QPoint on_train(std::size_t train, std::size_t segment, double share) const
    {
        // Searched by train index, since a hidden train is missing from the drawing and shifts the
        // places of those after it. Only the first piece is used. Segments include stops: for G1,
        // segment 1 is the wait at 天津南 and segment 2 the run on to 济南西. Subtracting the offset
        // turns a drawing position into a widget one.
        for (const diagram::DrawnTrain& drawn : window.view->drawing().trains) {
            if (drawn.train == train) {
                const QPointF a = drawn.paths[0][segment];
                const QPointF b = drawn.paths[0][segment + 1];
                return (a + (b - a) * share - window.view->offset()).toPoint();
            }
        }
        // The failure is recorded but the test goes on, with the point (0, 0).
        ADD_FAILURE() << "train not drawn";
        return {};
    }

    std::vector<QString> drawn_numbers() const
    {
        std::vector<QString> numbers;
        for (const diagram::DrawnTrain& drawn : window.view->drawing().trains)
            numbers.push_back(drawn.numbers);
        return numbers;
    }

    DiagramWindow window;
};

// Antialiasing blends colours, so a pixel counts when its red, green and blue differences add up
// to at most 24: 8 off in each channel passes, 25 off in one does not.
int pixels_near(const QImage& image, QColor want)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor got = image.pixelColor(x, y);
            count += std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                         std::abs(got.blue() - want.blue()) <=
                     24;
        }
    }
    return count;
}

// A delta of 120 is one notch of an ordinary wheel. The pixel delta is left empty, so the view has
// only the angle to go by. The event is sent and not posted, so its effect can be checked on the
// next line.
void wheel(QWidget* widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Counts the elements whose class is exactly "train". Malformed XML gives -1, so a damaged file
// cannot pass with the right number of trains.
int svg_trains(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    int trains = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        trains += xml.isStartElement() && xml.attributes().value(QLatin1String("class")) == u"train";
    }
    return xml.hasError() ? -1 : trains;
}

} // namespace

TEST(DiagramWindow, HoverTellsTimesAtTheNearestStationClickPicksAndDoubleClickAsksForTheRoute)
{
    DiagramFixture f;
    DiagramView* view = f.window.view;
    ASSERT_EQ(view, f.window.findChild<DiagramView*>(QStringLiteral("diagram_view")));
    // G1's run from 天津南 to 济南西, a quarter of the way: 天津南 is nearest.
    const QPoint near_tianjin = f.on_train(kG1, 2, 0.25);
    QTest::mouseMove(view, near_tianjin);
    // The tooltip may come a moment after the move, so this waits for it while events are handled.
    QTRY_VERIFY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("G1（北京南→上海虹桥）\n天津南 到08:30 开08:32"));
    QTest::mouseMove(view, f.on_train(kG1, 2, 0.9));
    // The old tooltip can still be up, so the text is waited for and not just the visibility. At
    // 0.9 of the run 济南西 is the nearer station.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("G1（北京南→上海虹桥）\n济南西 到09:30 开09:33"));

    QTest::mouseClick(view, Qt::LeftButton, {}, near_tianjin);
    EXPECT_EQ(view->selected(), kG1);
    auto* status = f.window.findChild<QLabel*>(QStringLiteral("diagram_status"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("已选中 G1（北京南→上海虹桥，下行）")))
        << status->text().toStdString();
    EXPECT_TRUE(view->accessibleDescription().contains(QStringLiteral("已选中G1")));

    // Set up after the single click, so the count of 1 below belongs to the double click alone.
    QSignalSpy asked(&f.window, &DiagramWindow::route_requested);
    QTest::mouseDClick(view, Qt::LeftButton, {}, near_tianjin);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("G1"));
    // The station nearest the pointer goes along with the number, by the same rule as in the
    // tooltip.
    EXPECT_EQ(asked[0][1].toString(), QStringLiteral("天津南"));

    // Off every line: nothing is picked, and the status counts the trains again.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(view->selected());
    EXPECT_EQ(status->text(), QStringLiteral("5站，共5趟列车，显示5趟"));
}

TEST(DiagramWindow, TogglesShowOneDirectionOrClassAndDropAHiddenChoice)
{
    DiagramFixture f;
    // D5 is picked so that hiding its direction must also clear the choice.
    f.window.view->select(2); // D5, 上行
    auto* up = f.window.findChild<QCheckBox*>(QStringLiteral("diagram_up"));
    auto* high_speed = f.window.findChild<QCheckBox*>(QStringLiteral("diagram_class_0"));
    QTest::mouseClick(up, Qt::LeftButton);
    // Without 上行, 6001 and D5 are gone and the other three keep their order.
    EXPECT_EQ(f.drawn_numbers(), (std::vector<QString>{"C2001", "G1", "Z281/Z284"}));
    EXPECT_FALSE(f.window.view->selected());
    QTest::mouseClick(high_speed, Qt::LeftButton);
    // Class 0 takes G1 away as well: a train is drawn only if both its direction and its class are
    // on.
    EXPECT_EQ(f.drawn_numbers(), (std::vector<QString>{"C2001", "Z281/Z284"}));
    // The total stays 5 whatever is hidden; only the second count follows the toggles.
    EXPECT_EQ(f.window.status->text(), QStringLiteral("5站，共5趟列车，显示2趟"));
    QTest::mouseClick(f.window.findChild<QCheckBox*>(QStringLiteral("diagram_down")), Qt::LeftButton);
    EXPECT_TRUE(f.drawn_numbers().empty());
    QTest::mouseClick(up, Qt::LeftButton);
    // The class toggle is still off from before, and neither of the two 上行 trains is in that
    // class, so both come back.
    EXPECT_EQ(f.drawn_numbers(), (std::vector<QString>{"6001", "D5"}));
}

// Each zoom step multiplies or divides by 1.25, and the offset is then kept within the drawing.
// The test goes through the wheel, then the keys, then both limits, each part starting from where
// the last one left the view.
TEST(DiagramWindow, ZoomsAboutThePointerAndByKeysAndPansWithinTheDrawing)
{
    DiagramFixture f;
    DiagramView* view = f.window.view;
    view->setFocus();
    const QPoint pointer(700, 300);
    // The time of day under a widget point: the offset takes it into the drawing, and the plot's
    // width stands for the 1440 minutes of a day. It reads the drawing at each call, so it can be
    // compared across a zoom.
    const auto minute_under = [&](QPoint at) {
        const QRectF plot = view->drawing().plot;
        return (at.x() + view->offset().x() - plot.left()) / plot.width() * 1440;
    };
    const double before = minute_under(pointer);
    wheel(view, pointer, 240, Qt::ControlModifier);
    // Two notches give 1.25 x 1.25 = 1.5625.
    EXPECT_NEAR(view->zoom(), 1.5625, 1e-9);
    EXPECT_NEAR(minute_under(pointer), before, 1e-6);
    EXPECT_GT(view->drawing().size.width(), view->width() * 1.5);

    // Without Ctrl the wheel pans; at the drawing's edge it stops.
    const QPointF at = view->offset();
    wheel(view, pointer, -120, {});
    // One notch towards the user moves the view 120 pixels down the drawing and leaves the
    // horizontal offset alone.
    EXPECT_EQ(view->offset(), at + QPointF(0, 120));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_LT(view->offset().x(), at.x());
    // Forty presses are more than enough to reach the right edge, so the presses left over test
    // that the view stops there.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    // The largest offset puts the drawing's right edge on the view's right edge.
    EXPECT_DOUBLE_EQ(view->offset().x(), view->drawing().size.width() - view->width());
    // The stations' names stay on the left edge, though the drawing's own have scrolled away.
    const QImage shot = view->grab().toImage();
    // The strip left of the plot, stopping two pixels short so that the plot's own edge is not
    // counted.
    const QImage band = shot.copy(0, 0, int(view->drawing().plot.left()) - 2, shot.height());
    EXPECT_GT(pixels_near(band, view->palette().color(QPalette::Text)), 50);

    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(view->zoom(), 1.5625 * 1.25, 1e-9);
    QTest::keyClick(view, Qt::Key_Minus);
    QTest::keyClick(view, Qt::Key_Minus);
    // From 1.953125, two steps down give 1.953125 / 1.5625 = 1.25.
    EXPECT_NEAR(view->zoom(), 1.25, 1e-9);
    QTest::keyClick(view, Qt::Key_0);
    EXPECT_EQ(view->zoom(), 1);
    // The 0 key resets the pan along with the zoom.
    EXPECT_EQ(view->offset(), QPointF(0, 0));
    // Never below the whole day.
    wheel(view, pointer, -480, Qt::ControlModifier);
    // Four notches down from 1 would give about 0.41, so it is the lower limit that holds the zoom
    // at 1.
    EXPECT_EQ(view->zoom(), 1);
}

// A zoom or pan step shows the last frame moved while its own is painted off the window's thread; that frame, when
// it comes, is the one the window would paint itself.
TEST(DiagramWindow, AZoomOrPanStepShowsTheLastFrameUntilItsOwnIsPaintedAsTheWindowWouldPaintIt)
{
    DiagramFixture f;
    DiagramView* view = f.window.view;
    view->select(kG1);
    view->grab(); // the choice painted, as the window shows it before a step
    // Indexing the drawing by kG1 works here because every train is shown.
    const QColor g1 = QColor::fromRgb(QRgb(view->drawing().trains[kG1].colour));
    // The zoom comes first because it makes the drawing wider than the view, which gives the pan
    // that follows room to move.
    for (const bool zoom : {true, false}) {
        if (zoom)
            wheel(view, QPoint(600, 400), 120, Qt::ControlModifier);
        else
            QTest::keyClick(view, Qt::Key_Right);
        const QImage moved = view->grab().toImage();
        // Checked right after the grab and before any events are handled, so the new frame cannot
        // have been taken over yet.
        EXPECT_TRUE(view->painting()) << zoom;
        // G1's colour in the picture shows that the view holds a moved frame and not an empty
        // background.
        EXPECT_GT(pixels_near(moved, g1), 20) << zoom;
        // Waiting runs the event loop, which the finished frame needs in order to reach the view.
        QTRY_VERIFY(!view->painting());
        const QImage painted = view->grab().toImage();
        // A new look is painted at once on the window's thread.
        view->select(std::nullopt);
        view->select(kG1);
        // Dropping and repeating the choice forces a fresh paint of the same state. The two
        // pictures must match pixel for pixel, or the view would visibly change when the
        // background frame arrives.
        EXPECT_EQ(view->grab().toImage(), painted) << zoom;
    }
}

TEST(DiagramWindow, KeyboardPicksTrainsInTurnAndOpensOneWithAnAccessibleDescription)
{
    DiagramFixture f;
    DiagramView* view = f.window.view;
    EXPECT_EQ(view->accessibleName(), QStringLiteral("运行图"));
    EXPECT_TRUE(view->accessibleDescription().startsWith(QStringLiteral("京沪段 运行图：5站，显示5趟列车")));
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    view->setFocus();
    QSignalSpy asked(&f.window, &DiagramWindow::route_requested);
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_PageDown);
    // With nothing picked, the first Page Down takes train 0 and the second train 1.
    EXPECT_EQ(view->selected(), 1u);
    QTest::keyClick(view, Qt::Key_PageUp);
    QTest::keyClick(view, Qt::Key_PageUp);
    // The second Page Up finds train 0 already picked and stays there; it neither wraps to the
    // last train nor clears the choice.
    EXPECT_EQ(view->selected(), 0u);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("6001"));
    // No pointer position is involved here, yet the request still carries a station.
    EXPECT_EQ(asked[0][1].toString(), QStringLiteral("上海虹桥"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->selected());
}

// The profile's palette on a light window; on a dark one the same hues lifted, on a dark background.
TEST(DiagramWindow, PaintsTheClassesInTheProfilesColoursOnLightAndDarkThemes)
{
    DiagramFixture f;
    // Light has to come first, because the dark palette stays on the window once it is set.
    for (const bool dark : {false, true}) {
        if (dark)
            f.window.setPalette(dark_palette());
        const QImage shot = f.window.view->grab().toImage();
        // A point by the left edge, halfway down, stands for the background; lightness runs from 0
        // to 255, so 128 splits dark from light.
        const QColor background = shot.pixelColor(3, shot.height() / 2);
        EXPECT_EQ(background.lightness() < 128, dark);
        for (const std::uint32_t rgb : kClassColours) {
            const QPalette& palette = f.window.view->palette();
            // The expected colour is built in two steps: lifted for the palette, then adjusted to
            // be readable between the base and text colours. The mask drops the alpha byte,
            // leaving plain red, green and blue.
            const QColor lifted = chart_painting::series_colour(rgb, palette);
            const QColor shown = QColor::fromRgb(
                QRgb(diagram::readable_colour(lifted.rgb() & 0xFFFFFF, palette.color(QPalette::Base).rgb() & 0xFFFFFF,
                                              palette.color(QPalette::Text).rgb() & 0xFFFFFF)));
            // One-pixel lines, antialiased: only where they run straight do pixels take the whole colour.
            EXPECT_GT(pixels_near(shot, shown), 8) << dark << std::hex << rgb;
            if (dark) {
                EXPECT_EQ(shown, lifted); // every lifted colour reads on the dark background
                // On the dark theme the profile's unlifted colour would be wrong, so the match
                // above must not come from it.
                EXPECT_NE(shown, QColor::fromRgb(QRgb(rgb)));
            }
        }
    }
}

TEST(DiagramWindow, ExportsThePageAsPngSvgAndPdfWithTheTrainsShownAndTheDiagramFileWithAll)
{
    WorkingFolder folder;
    BoxRecorder boxes;
    DiagramFixture f;
    // Turning 上行 off leaves C2001, G1 and Z281/Z284, which the pictures below must follow.
    QTest::mouseClick(f.window.findChild<QCheckBox*>(QStringLiteral("diagram_up")), Qt::LeftButton);
    auto* button = f.window.findChild<QPushButton*>(QStringLiteral("diagram_export"));
    ASSERT_TRUE(button->isEnabled());
    for (const char* action :
         {"diagram_export_png", "diagram_export_svg", "diagram_export_pdf", "diagram_export_pyetgr"})
        button->menu()->findChild<QAction*>(QLatin1String(action))->trigger();
    // One box for each export; a missing or extra one would make the texts checked below
    // meaningless.
    ASSERT_EQ(boxes.boxes().size(), 4u);
    for (const auto& box : boxes.boxes())
        EXPECT_EQ(box.text, QStringLiteral("导出成功！"));

    const QImage png(folder.path(QStringLiteral("京沪段_运行图.png")));
    ASSERT_FALSE(png.isNull());
    // The page width is in points, 72 to the inch; at 200 pixels to the inch it comes to about
    // 3307 pixels.
    EXPECT_NEAR(png.width(), 1190.55 * 200 / 72, 1);
    EXPECT_GT(pixels_near(png, QColor::fromRgb(kClassColours[0])), 100);
    EXPECT_EQ(pixels_near(png, QColor::fromRgb(kClassColours[1])), 0); // D5 runs 上行 only
    EXPECT_EQ(svg_trains(contents(folder.path(QStringLiteral("京沪段_运行图.svg")))), 3);
    EXPECT_TRUE(contents(folder.path(QStringLiteral("京沪段_运行图.pdf"))).startsWith("%PDF-"));
    // The diagram file, through the core's writer, holds every train whatever the toggles show.
    const QJsonDocument file = QJsonDocument::fromJson(contents(folder.path(QStringLiteral("京沪段.pyetgr"))));
    // All five trains, although two are hidden in the window.
    EXPECT_EQ(file["trains"].toArray().size(), 5);
    EXPECT_EQ(file["line"]["name"].toString(), QStringLiteral("京沪段"));
}

TEST(DiagramWindow, ALineNameThatCannotNameAFileIsRefusedAndNothingWritten)
{
    WorkingFolder folder;
    DiagramWindow window(QStringLiteral("/nonexistent/archive.sqlite"));
    diagram::Diagram named = bench::sample_diagram();
    // A slash would split the name into folders, ".." is the parent folder, and the last name
    // holds a control character.
    for (const std::string& name : std::vector<std::string>{"京/沪", "..", "京\x01沪"}) {
        named.line.line.name = name;
        window.show_diagram(named);
        QString error;
        // An empty result means nothing was written, and the reason comes back in error. The
        // diagram itself is still shown; only the export refuses the name.
        EXPECT_TRUE(window.export_picture(DiagramWindow::Picture::Svg, error).isEmpty()) << name;
        EXPECT_TRUE(error.contains(QStringLiteral("线名"))) << error.toStdString();
    }
    EXPECT_TRUE(entries(folder.folder.path()).isEmpty());
}

TEST(DiagramWindow, PickerAsksForTheLineTypedAndRefusesTooFewStations)
{
    DiagramWindow window(QStringLiteral("/nonexistent/archive.sqlite"));
    window.show();
    DiagramLinePicker* picker = window.picker;
    QSignalSpy chosen(picker, &DiagramLinePicker::chosen);
    QSignalSpy finished(&window, &DiagramWindow::finished);
    picker->stations->setText(QStringLiteral("北京南 天津南"));
    QTest::mouseClick(picker->draw, Qt::LeftButton);
    // Two stations are refused before any request is made, so the signal stays silent and only the
    // status line explains why.
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(window.status->text().contains(QStringLiteral("至少要有三个")));
    // Mixes a full-width comma, an enumeration comma and a double space; the list must come out as
    // four names with no empty one between them.
    picker->stations->setText(QStringLiteral("北京南，天津南、济南西  南京南"));
    QTest::mouseClick(picker->draw, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<DiagramChoice>().stations,
              (std::vector<std::string>{"北京南", "天津南", "济南西", "南京南"}));
    // A drawing that fails also ends with finished, so waiting for the signal works even though
    // there is no archive to read.
    QTRY_COMPARE(finished.count(), 1);

    // Two ends, drawn off the window's thread: the window stays free, and says why there is no diagram.
    picker->stations->clear();
    picker->from->setText(QStringLiteral("北京南"));
    picker->to->setText(QStringLiteral("上海虹桥"));
    // Return in the last field does the same as the draw button.
    QTest::keyClick(picker->to, Qt::Key_Return);
    EXPECT_TRUE(window.busy());
    EXPECT_EQ(chosen.count(), 2);
    // The button is off while a drawing is under way and comes back once it has finished, so a
    // second one cannot be started from it meanwhile.
    EXPECT_FALSE(picker->draw->isEnabled());
    QTRY_COMPARE(finished.count(), 2);
    EXPECT_TRUE(picker->draw->isEnabled());
    EXPECT_FALSE(window.status->text().isEmpty());
    EXPECT_FALSE(window.shown_diagram());

    // Stands in for the file dialog, which would otherwise wait for a user. It is cleared right
    // after the click so that it does not reach later tests.
    set_line_file_picker([](QWidget*) { return QStringLiteral("/somewhere/京沪线.csv"); });
    QTest::mouseClick(picker->open_line, Qt::LeftButton);
    set_line_file_picker({});
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen[2][0].value<DiagramChoice>().line_file, QStringLiteral("/somewhere/京沪线.csv"));
    // Waits for the last drawing too, so that none is still running when the window is destroyed.
    QTRY_COMPARE(finished.count(), 3);
}

// A line found between its ends in a stored sweep, built on its own thread while the window goes on.
TEST(DiagramWindow, DrawsALineFoundInAStoredSweepWithoutWaitingForIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.sqlite"));
    {
        // Built in a block of its own, so the archive is closed before the window opens the same
        // file.
        bench::Network network;
        network.stations = {"甲", "乙", "丙", "丁"};
        network.trains = {
            {"G1", "", 0, "", {{"甲", -1, 480}, {"乙", 510, 512}, {"丙", 540, 542}, {"丁", 580, -1}}},
            {"G2", "", 0, "", {{"丁", -1, 600}, {"丙", 640, 642}, {"乙", 670, 672}, {"甲", 700, -1}}},
            {"D3", "", 0, "", {{"乙", -1, 720}, {"丙", 750, -1}}},
        };
        QString notice;
        QString error;
        const std::unique_ptr<Archive> archive = Archive::open(path, notice);
        ASSERT_TRUE(archive) << notice.toStdString();
        ASSERT_TRUE(bench::store_network_sweep(*archive, network, QStringLiteral("全网"), false, error))
            << error.toStdString();
    }
    DiagramWindow window(path);
    QSignalSpy finished(&window, &DiagramWindow::finished);
    // Only the two ends are given; 乙 and 丙 have to be found from the stored trains.
    window.draw(DiagramChoice{{"甲", "丁"}, {}, {}, {}});
    // Still busy on return, which shows that draw() did not wait for the result.
    EXPECT_TRUE(window.busy());
    EXPECT_EQ(window.picker->from->text(), QStringLiteral("甲"));
    QTRY_COMPARE(finished.count(), 1);
    ASSERT_TRUE(window.shown_diagram()) << window.status->text().toStdString();
    std::vector<std::string> stations;
    for (const diagram::LineStation& station : window.shown_diagram()->line.line.stations)
        stations.push_back(station.name);
    // The stations run from the first end given to the second, although G2 calls at them the other
    // way round.
    EXPECT_EQ(stations, (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
    // All three count: G1 along the line, G2 against it and D3 over the middle part only.
    EXPECT_EQ(window.view->drawing().trains.size(), 3u);
    EXPECT_EQ(window.status->text(), QStringLiteral("4站，共3趟列车，显示3趟"));
    EXPECT_TRUE(window.export_button->isEnabled());
}

TEST(DiagramWindow, IsReachedFromTheCompareMenuAndFromARouteWindow)
{
    WindowFixture f;
    QStringList ways;
    for (const QAction* action : f.window->btn_compare->menu()->actions())
        ways.append(action->objectName());
    // Compares the menu from compare_network to its end, so entries before it may change freely
    // but these three must stay last and in this order.
    EXPECT_EQ(ways.mid(ways.indexOf(QStringLiteral("compare_network"))),
              (QStringList{"compare_network", "compare_diagram", "compare_sweep"}));
    f.window->btn_compare->menu()->findChild<QAction*>(QStringLiteral("compare_diagram"))->trigger();
    DiagramWindow* opened = f.root->findChild<DiagramWindow*>(QStringLiteral("diagram_window"));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    opened->close();

    RouteWindow route_window;
    Route route{"G1", "北京南", "上海虹桥", {{"北京南", "G1", "----", "08:00", {}, 480}}, {}, {}, {}, {}};
    route_window.show_route(QStringLiteral("G1"), route, QString(), QStringLiteral("北京南"));
    QSignalSpy asked(&route_window, &RouteWindow::diagram_requested);
    ASSERT_TRUE(route_window.diagram->isEnabled());
    QTest::mouseClick(route_window.diagram, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 1);
    // The request carries the route's own two ends. 上海虹桥 is not among the stops given above, so it
    // can only come from the route's terminus.
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("北京南"));
    EXPECT_EQ(asked[0][1].toString(), QStringLiteral("上海虹桥"));
}
