// SPDX-License-Identifier: MIT
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "window/find_bar.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace ostrel;
using namespace std::chrono_literals;
using ostrel::testing::HttpsServer;
using ostrel::testing::kPreviousRows;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::Response;
using ostrel::testing::station_page;

namespace {

// Drives the query window against a local HTTPS server and checks what the server received, what
// the table and info text show, and which message boxes were raised. A test usually sets the
// canned response, builds a QueryFixture on the server's address, and lets query type a name and
// wait for the outcome. The tests that look at the middle of a request click the button themselves
// and wait on a condition instead. Boxes are recorded by the fixture, so their number and order
// can be checked afterwards.
const QByteArray kBeijingPage = station_page({
    {"G1", "北京南", "上海虹桥", "----", "09:00"},
    {"K2&nbsp;", "哈尔滨", "北京南", "10:00", "----"},
    {"D3", "天津", "上海", "11:00", "11:05"},
});

// Two pairs of trains that may be one train each, and a train of its own.
const QByteArray kDuplicatesPage = station_page({
    {"T6", "北京", "上海", "08:00", "08:05"},
    {"K1", "北京", "广州", "09:00", "09:05"},
    {"T5", "北京", "上海", "08:00", "08:05"},
    {"K2", "北京", "广州", "09:00", "09:05"},
    {"Z1", "天津", "上海", "10:00", "10:05"},
});

} // namespace

// The three rows cover the three classes for 北京南: G1 starts there, K2 ends there, and D3 does
// neither. The K2 cell also carries a &nbsp; that must be gone from the table.
TEST(Query, FillsTheTableInPageOrderAndSendsTheNameEncoded)
{
    HttpsServer server;
    server.set_response(kSearchPath, Response::page(kBeijingPage));
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(QStringLiteral("北京南")));

    // An assertion rather than an expectation, since the next line indexes the first request.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/search/station/?name=%E5%8C%97%E4%BA%AC%E5%8D%97");
    EXPECT_EQ(f.rows(), (QList<QStringList>{
                            {"G1", "始发车", "北京南", "上海虹桥", "----", "09:00"},
                            {"K2", "终到车", "哈尔滨", "北京南", "10:00", "----"},
                            {"D3", "过路车", "天津", "上海", "11:00", "11:05"},
                        }));
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    EXPECT_TRUE(f.window->info_text->toPlainText().isEmpty());
    EXPECT_EQ(f.window->station_name, QStringLiteral("北京南"));
}

TEST(Query, SendsTheNameAsTypedAndClassesAgainstIt)
{
    HttpsServer server;
    server.set_response(kSearchPath, Response::page(kBeijingPage));
    QueryFixture f(server.base_url());

    // The blank, & and # must travel as %20, %26 and %23. Left raw, & would end the name parameter
    // and # would start a fragment, so the server would see a shorter name.
    ASSERT_TRUE(f.query(QStringLiteral("北京 南&#")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/search/station/?name=%E5%8C%97%E4%BA%AC%20%E5%8D%97%26%23");

    // A trailing blank is kept, so no trimmed station on the page matches it.
    ASSERT_TRUE(f.query(QStringLiteral("北京南 ")));
    EXPECT_EQ(server.requests()[1].target, "/search/station/?name=%E5%8C%97%E4%BA%AC%E5%8D%97%20");
    EXPECT_EQ(f.window->station_name, QStringLiteral("北京南 "));
    // G1 would be 始发车 and K2 终到车 for 北京南, but with the blank neither end station is equal to the
    // name, so all three fall through to 过路车.
    EXPECT_EQ(f.column(1), (QStringList{"过路车", "过路车", "过路车"}));
}

TEST(Query, AnEmptyEntryAsksForANameAndSendsNothing)
{
    HttpsServer server;
    QueryFixture f(server.base_url());
    // Gives the table one row beforehand, so the row count of one below proves that an empty entry
    // leaves the old list alone.
    f.fill_previous();
    // query returns true here although nothing is sent, so its result alone does not show that a
    // request was made.
    ASSERT_TRUE(f.query(QString()));
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("请输入站名"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(f.rows().size(), 1);
    EXPECT_TRUE(f.window->info_text->toPlainText().isEmpty());
}

// One case per box, and the catch-all box once for a page and once for the network: the network's guards (deadline,
// body cap, certificates, redirects) are varied against the fetcher in fetcher_test and hostile_server_test.
TEST(Query, EveryFailureShowsItsBoxAndKeepsThePreviousRows)
{
    const QString catch_all = QStringLiteral("未查询到该车站的时刻表信息！");
    // The table is there and has a heading, so this page gets past the missing-table message. Its
    // data row has only three cells, which leads to the catch-all text instead.
    const QByteArray short_row = "<table><tr><td>h</td></tr><tr><td>G1</td><td>a</td><td>b</td></tr></table>";
    struct Case {
        const char* name;
        std::optional<Response> response; // none: nothing listens at all
        QString text;
    };
    const Case cases[] = {
        {"404", Response{404, {}, "gone"}, QStringLiteral("无法获取北京南的列车信息")},
        {"500", Response{500, {}, "oops"}, QStringLiteral("无法获取北京南的列车信息")},
        {"no table", Response::page("<p>维护中</p>"), QStringLiteral("未找到车次信息表格。可能是网页结构发生了变化。")},
        {"short row", Response::page(short_row), catch_all},
        {"refused", std::nullopt, catch_all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server;
        if (c.response)
            server.set_response(kSearchPath, *c.response);
        // Without a response the window is pointed at a closed port, so the connection itself
        // fails and the server object above plays no part.
        const QString url =
            c.response ? server.base_url() : QStringLiteral("https://127.0.0.1:%1").arg(ostrel::testing::closed_port());
        QueryFixture f(url);
        f.fill_previous();
        // Twice: a second press must get the same answer, so nothing of the first query hangs on.
        for (int press = 1; press <= 2; ++press) {
            ASSERT_TRUE(f.query(QStringLiteral("北京南"))) << "press " << press;
            // Boxes pile up over both presses, so the count must equal the press number: one after
            // the first, two after the second. A failure reported twice would break this at once.
            ASSERT_EQ(f.boxes.boxes().size(), press);
            EXPECT_EQ(f.boxes.boxes().back().kind, BoxKind::Information);
            EXPECT_EQ(f.boxes.boxes().back().title, QStringLiteral("错误"));
            EXPECT_EQ(f.boxes.boxes().back().text, c.text);
            EXPECT_EQ(f.rows(), kPreviousRows);
            EXPECT_TRUE(f.window->info_text->toPlainText().isEmpty());
            // The kept rows can still be exported, so a failed query must enable the button again.
            EXPECT_TRUE(f.window->btn_export->isEnabled());
            // Override cursors are a stack in Qt, and null means it is empty. A busy cursor pushed
            // without a matching restore would show here.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
    }
}

TEST(Query, AHeadingOnlyPageEmptiesTheViewWithoutAMessage)
{
    HttpsServer server;
    // A table with a heading and no trains is a valid, empty answer. Unlike the failures above, it
    // replaces the previous rows and raises no box.
    server.set_response(kSearchPath, Response::page(station_page({})));
    QueryFixture f(server.base_url());
    f.fill_previous();
    ASSERT_TRUE(f.query(QStringLiteral("北京南")));
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    EXPECT_TRUE(f.rows().isEmpty());
    EXPECT_TRUE(f.window->info_text->toPlainText().isEmpty());
}

TEST(Query, TheWindowStaysResponsiveWhileARequestIsSlow)
{
    HttpsServer server;
    Response slow = Response::page(kBeijingPage);
    // Slows the answer enough for a 10 ms timer to fire several times before the page is complete.
    slow.drip_bytes = 256;
    slow.drip_interval = 50ms;
    server.set_response(kSearchPath, slow);
    QueryFixture f(server.base_url());
    f.window->entry_station->setText(QStringLiteral("北京南"));

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10ms);
    // Clicked directly rather than through query, because the disabled buttons and busy cursor
    // have to be seen while the request is still running.
    QTest::mouseClick(f.window->btn_fetch, Qt::LeftButton);
    EXPECT_FALSE(f.window->btn_fetch->isEnabled());
    EXPECT_FALSE(f.window->btn_export->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The fetch button being enabled again marks the end of the request. The wait runs the event
    // loop, which both the ticker and the network need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->btn_fetch->isEnabled(); }, 10000));
    EXPECT_GT(ticks, 5); // events kept flowing during the request
    EXPECT_TRUE(f.window->btn_export->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.rows().size(), 3);
}

TEST(Query, ClosingDuringARequestAbandonsIt)
{
    HttpsServer server;
    Response slow = Response::page(kBeijingPage);
    // A quarter of the piece size used in the slow test above at the same interval, so the page is
    // still arriving when the window is closed.
    slow.drip_bytes = 64;
    slow.drip_interval = 50ms;
    server.set_response(kSearchPath, slow);
    QueryFixture f(server.base_url());
    f.window->entry_station->setText(QStringLiteral("北京南"));
    QTest::mouseClick(f.window->btn_fetch, Qt::LeftButton);
    // Waits until the server has the request, so the close happens in the middle of it and not
    // before it was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000));

    // Has to be set before close, which asks its question and needs the answer before it can
    // return.
    f.boxes.set_next_answer(true);
    EXPECT_TRUE(f.root->close());
    // The window hung up: no more of the page can arrive, and what the request had posted is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed_by_client() == 1; }, 10000));
    QCoreApplication::sendPostedEvents();
    // The close question is the only box allowed. A result or error delivered after the hang-up
    // would add a second box or fill the table.
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Question);
    EXPECT_TRUE(f.rows().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Query, DuplicatesAreReportedBeforeTheRowsAreListed)
{
    HttpsServer server;
    server.set_response(kSearchPath, Response::page(kDuplicatesPage));
    QueryFixture f(server.base_url());
    // The expected text below does not contain these words, so the report must replace what was in
    // the box and not append to it.
    f.window->info_text->setPlainText(QStringLiteral("typed before"));
    ASSERT_TRUE(f.query(QStringLiteral("北京")));
    // Messages are ordered by the second number named: "K2..." before "T5...".
    EXPECT_EQ(f.window->info_text->toPlainText(),
              QStringLiteral("经检测，【K1】,【K2】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n"
                             "经检测，【T6】,【T5】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n"));
    // The table keeps page order, with T6 first, although its pair is reported second. Z1 shares
    // its stations and times with no other train and is named in no message.
    EXPECT_EQ(f.column(0), (QStringList{"T6", "K1", "T5", "K2", "Z1"}));
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
}

// Records kept from an earlier read fill the window as the read itself did, the summary saying where they came from.
TEST(Query, GivenRecordsFillTheWindowAsTheLiveReadDid)
{
    HttpsServer server;
    server.set_response(kSearchPath, Response::page(kDuplicatesPage));
    QueryFixture live(server.base_url());
    ASSERT_TRUE(live.query(QStringLiteral("北京")));
    std::vector<TrainRecord> records;
    // Each record is rebuilt from the six displayed columns in order, so the class worked out by
    // the live read is carried along as well.
    for (const QStringList& row : live.rows()) {
        records.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString(), row[3].toStdString(),
                           row[4].toStdString(), row[5].toStdString()});
    }
    const auto summary = [](const QueryFixture& f) {
        return f.root->findChild<QLabel*>(QStringLiteral("summary_label"))->text();
    };
    // Reads the tooltips of the first column in the order the model shows them, so a tip attached
    // to the wrong row makes the lists differ.
    const auto tips = [](const QueryFixture& f) {
        QStringList texts;
        for (int row = 0; row < f.window->tree->model()->rowCount(); ++row)
            texts.append(f.window->tree->model()->index(row, 0).data(Qt::ToolTipRole).toString());
        return texts;
    };

    // Another window that shows an older station, sorted and with text typed into its box.
    QueryFixture stored(server.base_url());
    stored.fill_previous();
    // Leaves a sort behind that show_schedule must undo: the rows return to page order and the
    // header's sort arrow disappears.
    stored.window->sort_treeview(stored.window->tree, QStringLiteral("车次"), true);
    stored.window->entry_station->setText(QStringLiteral("typed"));
    const QString note = QStringLiteral("（2026-12-14 09:05 的存档）");
    stored.window->show_schedule(records, QStringLiteral("北京"), note);

    EXPECT_EQ(stored.rows(), live.rows()); // page order again
    EXPECT_EQ(tips(stored), tips(live));
    EXPECT_EQ(stored.window->info_text->toPlainText(), live.window->info_text->toPlainText());
    // Keeps the comparison above from passing on two empty texts.
    EXPECT_FALSE(live.window->info_text->toPlainText().isEmpty());
    // Four of the five trains start at 北京, none ends there, and Z1 runs from 天津 to 上海, hence 4, 0
    // and 1.
    EXPECT_EQ(summary(live), QStringLiteral("共5趟：始发4，终到0，过路1"));
    EXPECT_EQ(summary(stored), summary(live) + note);
    EXPECT_EQ(stored.window->station_name, QStringLiteral("北京"));
    EXPECT_EQ(stored.window->entry_station->text(), QStringLiteral("typed"));
    EXPECT_FALSE(stored.window->tree->header()->isSortIndicatorShown());

    // The note stays while the find bar narrows the list, and a live read drops it.
    stored.window->open_find_bar();
    stored.window->find_bar->field->setText(QStringLiteral("T5"));
    // Only T5 matches, so the count of shown rows goes in front of the unchanged total, and the
    // note stays last.
    EXPECT_EQ(summary(stored), QStringLiteral("显示1/") + summary(live) + note);
    ASSERT_TRUE(stored.query(QStringLiteral("北京")));
    EXPECT_EQ(summary(stored), summary(live));
}
