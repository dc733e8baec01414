// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "window/history_window.h"
#include "window/station_completer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::Response;
using ostrel::testing::station_page;
using ostrel::testing::WindowFixture;

namespace {

std::vector<KnownStation> known(std::initializer_list<const char*> names)
{
    std::vector<KnownStation> stations;
    for (const char* name : names)
        stations.push_back({QString::fromUtf8(name), {}, 0});
    return stations;
}

QAbstractItemView* popup_of(const WindowFixture& f)
{
    auto* completer = f.window->entry_station->findChild<StationCompleter*>(QStringLiteral("station_completer"));
    return completer ? completer->popup() : nullptr;
}

QStringList offered(QAbstractItemView* popup)
{
    QStringList names;
    for (int r = 0; r < popup->model()->rowCount(); ++r)
        names.append(popup->model()->index(r, 0).data().toString());
    return names;
}

void type_into(QLineEdit* entry, const QString& text)
{
    entry->setFocus();
    QTest::keyClicks(entry, text);
}

bool shown(QAbstractItemView* popup)
{
    return QTest::qWaitFor([popup] { return popup->isVisible(); }, 5000);
}

// Chinese arrives from an input method, committed at once.
void commit_into(QLineEdit* entry, const QString& text)
{
    entry->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(entry, &event);
}

} // namespace

TEST(StationCompleter, OffersStationsAsTypedAndNeverPicksForTheUser)
{
    WindowFixture f;
    f.window->set_known_stations(known({"宝鸡西", "北京", "北京西", "长沙"}));
    QAbstractItemView* popup = popup_of(f);
    ASSERT_NE(popup, nullptr);

    type_into(f.window->entry_station, QStringLiteral("bjx"));
    ASSERT_TRUE(shown(popup));
    EXPECT_EQ(offered(popup), (QStringList{QStringLiteral("北京西"), QStringLiteral("宝鸡西")}));
    EXPECT_EQ(f.window->entry_station->text(), QStringLiteral("bjx"));

    // Enter while the popup is open closes it and leaves the typed text; with it closed, Enter starts nothing.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    QTest::keyClick(f.window->entry_station, Qt::Key_Return);
    EXPECT_EQ(f.window->entry_station->text(), QStringLiteral("bjx"));
    EXPECT_TRUE(f.window->station_name.isEmpty());
    EXPECT_TRUE(f.boxes.boxes().isEmpty());

    // 读取 reads exactly what is typed, not the first station offered.
    QTest::mouseClick(f.window->btn_fetch, Qt::LeftButton);
    EXPECT_EQ(f.window->station_name, QStringLiteral("bjx"));
}

TEST(StationCompleter, AStationChosenFromThePopupFillsTheEntry)
{
    WindowFixture f;
    f.window->set_known_stations(known({"重庆", "重庆北", "长沙"}));
    QAbstractItemView* popup = popup_of(f);
    type_into(f.window->entry_station, QStringLiteral("cq"));
    ASSERT_TRUE(shown(popup));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(f.window->entry_station->text(), QStringLiteral("cq"));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(f.window->entry_station->text(), QStringLiteral("重庆北"));
}

TEST(StationCompleter, NoPopupForANameThatIsNoStation)
{
    WindowFixture f;
    f.window->set_known_stations(known({"北京", "长沙"}));
    QAbstractItemView* popup = popup_of(f);
    type_into(f.window->entry_station, QStringLiteral("b"));
    ASSERT_TRUE(shown(popup));
    QTest::keyClicks(f.window->entry_station, QStringLiteral("q"));
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 5000));
    f.window->entry_station->clear();
    commit_into(f.window->entry_station, QStringLiteral("火星"));
    QTest::qWait(50);
    EXPECT_FALSE(popup->isVisible());
}

TEST(StationCompleter, AReadTeachesTheStationAndItsTrainsEnds)
{
    HttpsServer server;
    server.set_response(kSearchPath, Response::page(station_page({
                                         {"G1", "北京南", "上海虹桥", "----", "09:00"},
                                         {"K2", "哈尔滨", "北京南", "10:00", "----"},
                                     })));
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(QStringLiteral("北京南")));
    QAbstractItemView* popup = popup_of(f);
    f.window->entry_station->clear();
    type_into(f.window->entry_station, QStringLiteral("haerb"));
    ASSERT_TRUE(shown(popup));
    EXPECT_EQ(offered(popup), QStringList{QStringLiteral("哈尔滨")});
    f.window->entry_station->clear();
    type_into(f.window->entry_station, QStringLiteral("shanghai"));
    ASSERT_TRUE(shown(popup));
    EXPECT_EQ(offered(popup), QStringList{QStringLiteral("上海虹桥")});
}

// A new window completes from what earlier runs stored: the stations read and the ends of their trains.
TEST(StationCompleter, KnowsTheStationsOfTheArchiveFromTheStart)
{
    {
        QString notice;
        const auto archive = Archive::open(qEnvironmentVariable("OSTREL_ARCHIVE"), notice);
        ASSERT_NE(archive, nullptr) << notice.toStdString();
        QString error;
        ASSERT_TRUE(archive->store({QStringLiteral("北京西"),
                                    QDateTime::currentDateTimeUtc(),
                                    QStringLiteral("file:x"),
                                    "<table></table>",
                                    {TrainRecord{"K1", "过路车", "石家庄", "广州", "08:00", "08:05"}}},
                                   error))
            << error.toStdString();
    }
    WindowFixture f;
    QAbstractItemView* popup = popup_of(f);
    ASSERT_NE(popup, nullptr);
    for (const auto& [typed, first] : {std::pair{"bjx", "北京西"}, std::pair{"sjz", "石家庄"}}) {
        // The archive answers from its own thread: type again until the names have arrived.
        ASSERT_TRUE(QTest::qWaitFor(
            [&, typed = typed] {
                f.window->entry_station->clear();
                type_into(f.window->entry_station, QString::fromUtf8(typed));
                return QTest::qWaitFor([popup] { return popup->isVisible(); }, 200);
            },
            10000))
            << typed;
        EXPECT_EQ(offered(popup).value(0), QString::fromUtf8(first)) << typed;
        QTest::keyClick(popup, Qt::Key_Escape);
    }
}

namespace {

// A real click: press and release delivered to the window holding `widget`, through Qt's handling of open popups.
void click_in_window(QWidget* widget, QPoint at = {})
{
    QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, at.isNull() ? widget->rect().center() : at);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

} // namespace

// The list never swallows a click: one click on a control with the list open closes it and does what the control
// says, and a click on a station in the list still chooses it.
TEST(StationCompleter, OneClickOnAControlWithTheListOpenDoesWhatItSays)
{
    WindowFixture f;
    QAbstractItemView* popup = popup_of(f);
    const auto open_list = [&] {
        // Again each time: the archive's own list of stations arrives from its thread whenever it is ready.
        f.window->set_known_stations(known({"北京", "北京西", "长沙"}));
        f.window->entry_station->clear();
        type_into(f.window->entry_station, QStringLiteral("bj"));
        return shown(popup);
    };

    ASSERT_TRUE(open_list());
    click_in_window(f.window->btn_fetch);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(f.window->station_name, QStringLiteral("bj")) << "the read started";

    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->btn_fetch->isEnabled(); }, 10000));
    f.boxes.clear();
    ASSERT_TRUE(open_list());
    click_in_window(f.window->btn_history);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_NE(f.window->history_window, nullptr);
    EXPECT_TRUE(f.window->history_window->isVisible());
    f.window->history_window->close();

    ASSERT_TRUE(open_list());
    const QModelIndex second = popup->model()->index(1, 0);
    click_in_window(popup->viewport(), popup->visualRect(second).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(f.window->entry_station->text(), second.data().toString());
    EXPECT_NE(second.data().toString(), QStringLiteral("bj"));
}

namespace {

// Depth first through the accessible tree under `from`, the first visible interface with `role`.
QAccessibleInterface* find_shown(QAccessibleInterface* from, QAccessible::Role role, int depth = 0)
{
    if (!from || depth > 12)
        return nullptr;
    if (from->role() == role && !from->state().invisible)
        return from;
    for (int i = 0; i < from->childCount(); ++i) {
        if (QAccessibleInterface* found = find_shown(from->child(i), role, depth + 1))
            return found;
    }
    return nullptr;
}

QStringList child_names(QAccessibleInterface* iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names.append(iface->child(i)->text(QAccessible::Name));
    return names;
}

} // namespace

// Assistive technology reaches the offered names as it reaches Qt's own item views: the open list is in the
// application's accessible tree, each name an item of it.
TEST(StationCompleter, TheOfferedNamesAreInTheAccessibleTree)
{
    WindowFixture f;
    f.window->set_known_stations(known({"北京", "北京西", "长沙"}));
    QAbstractItemView* popup = popup_of(f);
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(find_shown(app, QAccessible::List), nullptr);

    type_into(f.window->entry_station, QStringLiteral("bj"));
    ASSERT_TRUE(shown(popup));
    QAccessibleInterface* list = find_shown(app, QAccessible::List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object(), popup);
    EXPECT_EQ(child_names(list), offered(popup));
    // Up from the list, each interface is its parent's child, so a screen reader finds its way back.
    for (QAccessibleInterface* at = list; at != app; at = at->parent()) {
        ASSERT_NE(at->parent(), nullptr);
        EXPECT_GE(at->parent()->indexOfChild(at), 0) << at->text(QAccessible::Name).toStdString();
    }

    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(find_shown(app, QAccessible::List), nullptr);
}
