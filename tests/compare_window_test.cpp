// SPDX-License-Identifier: MIT
// 比较… in the window against the archive: by default the latest stored read whose trains differ, an offer of the
// other ways when there is none, and a stored read picked from the station's.

#include "support/files.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "window/changes_window.h"
#include "window/compare_launcher.h"
#include "window/history_window.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::station_page;

namespace {

// The site, the window's own archive and working folder, and the window, for one test.
struct CompareWindow {
    // Both pages are served before the fixture is built on the server's address. 长沙 keeps its
    // single train G5 throughout, so only 武汉 ever changes between reads.
    CompareWindow()
    {
        serve_wuhan(false);
        server.set_response(search_target("长沙"),
                            Response::page(station_page({{"G5", "北京", "广州", "09:00", "09:05"}})));
        f = std::make_unique<QueryFixture>(server.base_url());
    }
    // The fixture goes first, while the picker is still set. Clearing the picker matters because
    // it is set through a free function and outlives the test: the lambdas here capture a local by
    // reference, and a later test would otherwise call one whose string is gone.
    ~CompareWindow()
    {
        f.reset();
        set_workbook_picker({});
    }
    // 武汉 before the revision, or after it: G1 retimed, G3 stopped, D5 new.
    void serve_wuhan(bool revised)
    {
        // Against the first list, the revised one moves G1 from 08:00 to 08:04, keeps K9 as it
        // was, drops G3 and adds D5. Both lists hold three trains, so a row count alone can't tell
        // them apart.
        server.set_response(search_target("武汉"),
                            Response::page(revised ? station_page({{"G1", "武汉", "北京", "----", "08:04"},
                                                                   {"K9", "广州", "武汉", "10:00", "----"},
                                                                   {"D5", "武汉", "上海", "----", "11:00"}})
                                                   : station_page({{"G1", "武汉", "北京", "----", "08:00"},
                                                                   {"K9", "广州", "武汉", "10:00", "----"},
                                                                   {"G3", "武汉", "北京", "----", "09:00"}})));
    }
    // Chooses one of 比较…'s three ways from the button's menu; gives the changes window it opened, if any.
    ChangesWindow* choose(const char* way)
    {
        // Windows opened by earlier choices stay under the root, so the new one is found as the
        // one missing from this snapshot. A way that ends in an offer, a file dialog or the
        // stored-read picker adds no ChangesWindow, and the result is null.
        const QList<ChangesWindow*> before = f->root->findChildren<ChangesWindow*>();
        QAction* action = f->window->btn_compare->menu()->findChild<QAction*>(QLatin1String(way));
        EXPECT_NE(action, nullptr) << way;
        action->trigger();
        for (ChangesWindow* window : f->root->findChildren<ChangesWindow*>()) {
            if (!before.contains(window))
                return window;
        }
        return nullptr;
    }
    // All six counts come as one string, so one comparison also checks the kinds of change
    // expected to be 0.
    static QString counts(const ChangesWindow* window)
    {
        return window->findChild<QLabel*>(QStringLiteral("changes_counts"))->text();
    }

    ostrel::testing::ArchiveFolder files;
    HttpsServer server;
    std::unique_ptr<QueryFixture> f;
};

// The counts with the first 武汉 list as the old side and the revised one as the new: D5 added, G3
// stopped, G1 retimed, K9 unchanged. Swapping the sides would still give these numbers, since one
// train is added and one stopped.
const QString kRevision = QStringLiteral("新增1，停开1，改号0，改始发终到0，改点1，不变1");

} // namespace

TEST(CompareWindow, ComparesWithTheLatestStoredReadWhoseTrainsDifferByDefault)
{
    CompareWindow w;
    QMenu* menu = w.f->window->btn_compare->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->defaultAction()->objectName(), QStringLiteral("compare_latest"));
    QStringList ways;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            ways.append(action->objectName());
    }
    EXPECT_EQ(ways, (QStringList{"compare_latest", "compare_stored", "compare_workbook", "compare_network",
                                 "compare_diagram", "compare_sweep"}));
    // The action in the tree and the button must share one menu object, not hold two equal ones.
    EXPECT_EQ(w.f->window->tree->findChild<QAction*>(QStringLiteral("action_compare"))->menu(), menu);

    // The archive now gets two differing 武汉 reads, the first list and then the revised one, which
    // is also the list in view.
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    w.serve_wuhan(true);
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    ChangesWindow* changes = w.choose("compare_latest");
    ASSERT_NE(changes, nullptr);
    EXPECT_TRUE(changes->isVisible());
    EXPECT_EQ(CompareWindow::counts(changes), kRevision);
    EXPECT_TRUE(changes->windowTitle().startsWith(QStringLiteral("武汉的变化（与")));
    EXPECT_TRUE(changes->windowTitle().endsWith(QStringLiteral(" 的存档比较）")))
        << changes->windowTitle().toStdString();
    EXPECT_TRUE(w.f->boxes.boxes().isEmpty());

    // Read again unchanged, the latest stored read is this list: the one before it is compared.
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    // Three reads are stored by now, and the last two have the same trains. Skipping just the
    // newest would compare equal lists and give 不变3, so the search has to go back to the first
    // read.
    changes = w.choose("compare_latest");
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(CompareWindow::counts(changes), kRevision);

    // A stored read reopened is compared with what was stored before it, never with a later read.
    w.f->window->show_stored_read(1);
    ASSERT_EQ(w.f->rows().size(), 3);
    // Both later reads hold the revised list and differ from this one, so a search that didn't
    // stop at the reopened read would open a window here.
    EXPECT_EQ(w.choose("compare_latest"), nullptr);
    ASSERT_EQ(w.f->boxes.boxes().size(), 1);
    EXPECT_EQ(w.f->boxes.boxes()[0].kind, BoxKind::Offer);
    EXPECT_EQ(w.f->boxes.boxes()[0].text, QStringLiteral("存档中还没有更早的“武汉”的读取。"));
}

TEST(CompareWindow, NoDifferingReadOffersAStoredReadOrAWorkbook)
{
    CompareWindow w;
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    QString asked;
    set_workbook_picker([&asked](QWidget*, const QString& suggested) {
        asked = suggested;
        return QString();
    });
    const QString none = QStringLiteral("存档中没有列车与当前列表不同的“武汉”的读取。");
    // The value is an index into the offer's choices: -1 takes neither, 1 the workbook and 0 the
    // archive. No round opens a changes window; the effects of the last two are checked after the
    // loop.
    for (const int choice : {-1, 1, 0}) {
        // Emptying the record each round keeps the count at one, so the box examined belongs to
        // this round.
        w.f->boxes.clear();
        w.f->boxes.set_next_choice(choice);
        EXPECT_EQ(w.choose("compare_latest"), nullptr);
        ASSERT_EQ(w.f->boxes.boxes().size(), 1) << choice;
        const Box& box = w.f->boxes.boxes()[0];
        EXPECT_EQ(box.kind, BoxKind::Offer);
        EXPECT_EQ(box.text, none);
        EXPECT_EQ(box.choices, QStringList({QStringLiteral("从存档中选择…"), QStringLiteral("与工作簿比较…")}));
    }
    EXPECT_EQ(asked, QDir::current().filePath(QStringLiteral("武汉_列车信息.xlsx"))); // the workbook's dialog
    const auto* picker = w.f->root->findChild<HistoryWindow*>(QStringLiteral("compare_picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
}

TEST(CompareWindow, ComparesWithAStoredReadPickedFromTheStations)
{
    CompareWindow w;
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    ASSERT_TRUE(w.f->query(QStringLiteral("长沙")));
    w.serve_wuhan(true);
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));

    EXPECT_EQ(w.choose("compare_stored"), nullptr);
    auto* picker = w.f->root->findChild<HistoryWindow*>(QStringLiteral("compare_picker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->open_button->text(), QStringLiteral("比较"));
    // Only the station's reads, newest first.
    const QAbstractItemModel* listed = picker->list->model();
    // Three reads are stored, but 长沙's must be left out. Row 0 is then the revised 武汉 list and row
    // 1 the first one.
    ASSERT_EQ(listed->rowCount(), 2);
    EXPECT_EQ(listed->index(0, 0).data().toString(), QStringLiteral("武汉"));
    EXPECT_EQ(listed->index(1, 0).data().toString(), QStringLiteral("武汉"));

    // The newest is this very list: nothing changed.
    picker->list->setCurrentIndex(listed->index(0, 0));
    // Unlike the default way, a read picked by hand is compared even when its trains are the same
    // as the list's.
    picker->open_button->click();
    QList<ChangesWindow*> opened = w.f->root->findChildren<ChangesWindow*>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(CompareWindow::counts(opened[0]), QStringLiteral("新增0，停开0，改号0，改始发终到0，改点0，不变3"));
    EXPECT_FALSE(picker->isVisible());

    // The picker was hidden, not destroyed: the same window and model pointers are used again
    // here, so this test depends on the picker being kept between choices.
    w.choose("compare_stored");
    picker->list->setCurrentIndex(listed->index(1, 0));
    picker->open_button->click();
    opened = w.f->root->findChildren<ChangesWindow*>();
    ASSERT_EQ(opened.size(), 2);
    // This relies on findChildren giving the older window first, which makes index 1 the one just
    // opened.
    EXPECT_EQ(CompareWindow::counts(opened[1]), kRevision);
    EXPECT_TRUE(w.f->boxes.boxes().isEmpty());
}

// A failed read leaves the previous station's rows in view: every way of 比较… compares them as that station's.
TEST(CompareWindow, AfterAFailedReadComparesTheRowsShownAsTheirStation)
{
    CompareWindow w;
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    ASSERT_TRUE(w.f->query(QStringLiteral("长沙")));
    Response failure;
    failure.status = 500;
    w.server.set_response(search_target("武汉"), failure);
    // The query still gives true for a read answered with 500. The one box and the single
    // remaining row are what show that it failed.
    ASSERT_TRUE(w.f->query(QStringLiteral("武汉")));
    ASSERT_EQ(w.f->boxes.boxes().size(), 1);
    ASSERT_EQ(w.f->rows().size(), 1); // 长沙's G5
    w.f->boxes.clear();

    // 武汉 has a stored read that differs from G5, so taking the station from the last search would
    // open a window here. 长沙's only stored read is the list itself, hence the offer.
    EXPECT_EQ(w.choose("compare_latest"), nullptr);
    ASSERT_EQ(w.f->boxes.boxes().size(), 1);
    EXPECT_EQ(w.f->boxes.boxes()[0].text, QStringLiteral("存档中没有列车与当前列表不同的“长沙”的读取。"));

    EXPECT_EQ(w.choose("compare_stored"), nullptr);
    const auto* picker = w.f->root->findChild<HistoryWindow*>(QStringLiteral("compare_picker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->list->model()->rowCount(), 1);
    EXPECT_EQ(picker->list->model()->index(0, 0).data().toString(), QStringLiteral("长沙"));

    QString asked;
    set_workbook_picker([&asked](QWidget*, const QString& suggested) {
        asked = suggested;
        return QString();
    });
    // The suggested file name must also follow the rows in view, not the station whose read
    // failed.
    EXPECT_EQ(w.choose("compare_workbook"), nullptr);
    EXPECT_EQ(asked, QDir::current().filePath(QStringLiteral("长沙_列车信息.xlsx")));
}
