// SPDX-License-Identifier: MIT
// The window's archive: each read stored behind the table, reopened from 历史… exactly as it was shown, and an
// archive that cannot be used told once in the summary line.

#include "archive/archive.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"
#include "window/compare_launcher.h"
#include "window/history_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

using ostrel::HistoryWindow;
using ostrel::testing::ArchiveFolder;
using ostrel::testing::contents;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::read_workbook;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::station_page;

namespace {

// What the window shows after a read.
struct Shown {
    QList<QStringList> rows;
    QString box;
    QString summary;
    QString entry;
};

// Called once on the live read and once after reopening, so the same four values can be compared
// field by field. It copies the texts out, so a later query does not change an earlier snapshot.
Shown shown(const QueryFixture& f)
{
    return {f.rows(), f.window->info_text->toPlainText(),
            f.root->findChild<QLabel*>(QStringLiteral("summary_label"))->text(), f.window->entry_station->text()};
}

// The rows fix the counts the tests expect: G1 and G3 start at 武汉 and K9 ends there, which gives
// 始发2，终到1，过路0. G5 has both times at 长沙 and counts as passing, 过路1.
void serve(HttpsServer& server)
{
    // Two trains on one route, so the information box has a report to bring back.
    server.set_response(search_target("武汉"), Response::page(station_page({{"G1", "武汉", "北京", "----", "08:00"},
                                                                            {"K9", "广州", "武汉", "10:00", "----"},
                                                                            {"G3", "武汉", "北京", "----", "08:00"}})));
    server.set_response(search_target("长沙"),
                        Response::page(station_page({{"G5", "北京", "广州", "09:00", "09:05"}})));
}

} // namespace

// The test keeps a snapshot and the exported files of a live read, moves the window on to another
// station, then reopens the first read from the history and compares everything with what was
// kept.
TEST(HistoryWindow, ReopensAStoredReadAsTheLiveReadShowedItAndExportsIt)
{
    // Declared before the server and the window, so it is destroyed after both of them.
    ArchiveFolder files;
    HttpsServer server;
    serve(server);
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(QStringLiteral("武汉")));
    const Shown live = shown(f);
    ASSERT_EQ(live.rows.size(), 3);
    ASSERT_FALSE(live.box.isEmpty());
    QTest::mouseClick(f.window->btn_export, Qt::LeftButton);
    // The second export writes the same two names, so the first pair is moved aside to be compared
    // later. The renames also prove that the export wrote both files.
    ASSERT_TRUE(QDir().rename(QStringLiteral("武汉_列车信息.xlsx"), QStringLiteral("live.xlsx")));
    ASSERT_TRUE(QDir().rename(QStringLiteral("武汉_信息.txt"), QStringLiteral("live.txt")));
    // Puts another station in view, so the 武汉 rows checked later can only come from the archive.
    // It is also the second entry that the history list must show.
    ASSERT_TRUE(f.query(QStringLiteral("长沙")));

    QTest::mouseClick(f.root->findChild<QPushButton*>(QStringLiteral("btn_history")), Qt::LeftButton);
    HistoryWindow* history = f.window->history_window;
    ASSERT_TRUE(history && history->isVisible());
    ASSERT_EQ(history->list->model()->rowCount(), 2);
    EXPECT_EQ(history->list->model()->index(0, 0).data().toString(), QStringLiteral("长沙")); // newest first
    // Part of a name is enough: 武 matches 武汉 and not 长沙, so two rows become one.
    history->station_filter->setText(QStringLiteral("武"));
    ASSERT_EQ(history->list->model()->rowCount(), 1);
    // Read from the list because the time of the read is not known beforehand; the summary of the
    // reopened read must quote exactly this text.
    const QString time = history->list->model()->index(0, 1).data().toString();
    EXPECT_EQ(history->list->model()->index(0, 2).data().toString(), QStringLiteral("3"));

    // The button opens the current row, so the selection has to come first. Row 0 is 武汉 here
    // because the filter is still set.
    history->list->setCurrentIndex(history->list->model()->index(0, 0));
    QTest::mouseClick(history->open_button, Qt::LeftButton);
    const Shown reopened = shown(f);
    EXPECT_EQ(reopened.rows, live.rows);
    EXPECT_EQ(reopened.box, live.box);
    EXPECT_EQ(reopened.entry, QStringLiteral("武汉"));
    // The summary of a stored read is the live one with the time added in brackets, and nothing
    // else may differ.
    EXPECT_EQ(reopened.summary, live.summary + QStringLiteral("（%1 的存档）").arg(time));
    EXPECT_TRUE(f.boxes.boxes().size() == 1) << "only the first export's box";

    QTest::mouseClick(f.window->btn_export, Qt::LeftButton);
    ASSERT_EQ(f.boxes.boxes().size(), 2);
    EXPECT_EQ(f.boxes.boxes()[1].text, QStringLiteral("导出成功！"));
    EXPECT_EQ(contents(QStringLiteral("武汉_信息.txt")), contents(QStringLiteral("live.txt")));
    // Flattens a workbook to its cell values in row order, so the two exports are compared by what
    // they hold and not byte for byte, as the text files are.
    const auto values = [](const QString& path) {
        QStringList cells;
        for (const auto& row : read_workbook(path).rows)
            for (const auto& cell : row)
                cells.append(cell.value);
        return cells;
    };
    EXPECT_EQ(values(QStringLiteral("武汉_列车信息.xlsx")), values(QStringLiteral("live.xlsx")));

    // A new read drops the stored time.
    ASSERT_TRUE(f.query(QStringLiteral("长沙")));
    EXPECT_FALSE(shown(f).summary.contains(QStringLiteral("存档"))) << shown(f).summary.toStdString();
}

// The archive path holds a plain text file here. Queries and exports must work without an archive,
// the file must stay untouched, and the user is told without a box.
TEST(HistoryWindow, AnArchiveItCannotUseIsToldOnceInTheSummaryLine)
{
    ArchiveFolder files;
    QFile notes(files.archive());
    // The operands run in order, so nothing is written unless the file opened. The same bytes are
    // expected back at the end of the test.
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("行程笔记\n") > 0);
    // Flushes the text to disk before the window looks at the file.
    notes.close();
    HttpsServer server;
    serve(server);
    QueryFixture f(server.base_url());
    auto* summary = f.root->findChild<QLabel*>(QStringLiteral("summary_label"));

    ASSERT_TRUE(f.query(QStringLiteral("武汉")));
    EXPECT_EQ(f.rows().size(), 3);
    // The note may reach the label after the rows are listed, so the check is repeated for up to
    // five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(summary->text().contains(QStringLiteral("不是Ostrel的存档")), 5000);
    // The counts stay in front and the note follows in brackets, so the failure hides nothing of
    // the result.
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("共3趟：始发2，终到1，过路0（")))
        << summary->text().toStdString();
    EXPECT_TRUE(f.boxes.boxes().isEmpty()); // no box in the way
    QTest::mouseClick(f.window->btn_export, Qt::LeftButton);
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("导出成功！"));

    ASSERT_TRUE(f.query(QStringLiteral("长沙")));
    // Leaves time for a late note to arrive; without the wait, the exact comparison below could
    // pass too early.
    QTest::qWait(200);
    EXPECT_EQ(summary->text(), QStringLiteral("共1趟：始发0，终到0，过路1"));
    EXPECT_EQ(contents(files.archive()), "行程笔记\n");

    // The history says why it is empty.
    f.window->open_history();
    EXPECT_EQ(f.window->history_window->list->model()->rowCount(), 0);
    EXPECT_TRUE(f.window->history_window->status->text().contains(QStringLiteral("不是Ostrel的存档")));
}

namespace {

// An archive of twenty reads with garbage over its middle pages, its header left as it was.
void damage_archive(const QString& path)
{
    {
        // The inner block destroys the archive at its end, so the file is closed before its bytes
        // are read and overwritten.
        QString notice;
        const auto archive = ostrel::Archive::open(path, notice);
        ASSERT_TRUE(archive) << notice.toStdString();
        std::vector<ostrel::TrainRecord> trains;
        // Fifty trains in each of twenty reads make the file large enough for the size check
        // below.
        for (int i = 0; i < 50; ++i)
            trains.push_back({"G" + std::to_string(i), "过路车", "甲", "乙", "08:00", "08:05"});
        for (int i = 0; i < 20; ++i) {
            QString error;
            ASSERT_TRUE(archive->store({QStringLiteral("站%1").arg(i), QDateTime::currentDateTimeUtc(),
                                        QStringLiteral("file:x"), "<table></table>", trains},
                                       error))
                << error.toStdString();
        }
    }
    QByteArray bytes = contents(path);
    // The damage ends at byte 16384, so a file over 20480 bytes keeps its start and at least one
    // whole page after it.
    ASSERT_GT(bytes.size(), 5 * 4096);
    // Overwrites bytes 8192 to 16383. The cast keeps the low byte of the product, so the pattern
    // runs 0, 7, 14 and so on from the first byte.
    for (qsizetype i = 2 * 4096; i < 4 * 4096; ++i)
        bytes[i] = static_cast<char>(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

} // namespace

// Whatever the first use of the archive, the user learns that the damaged one was set aside: in the list's own status
// line where the action shows a list, in the summary line otherwise.
TEST(HistoryWindow, ADamagedArchiveSetAsideIsToldByTheFirstActionThatUsesIt)
{
    // Ends just before the new file name, which the test leaves open by searching for this part
    // only.
    const QString told = QStringLiteral("存档已损坏，已改名保留为");
    // Each of the three lambdas makes one action the first use of the archive and returns the text
    // of the place where that action must report, read at once without waiting.
    const auto history_status = [](QueryFixture& f) {
        f.window->open_history();
        return f.window->history_window->status->text();
    };
    const auto picker_status = [](QueryFixture& f) {
        f.window->compare_launcher->pick_stored_read();
        return f.root->findChild<HistoryWindow*>(QStringLiteral("compare_picker"))->status->text();
    };
    const auto summary_after_compare = [](QueryFixture& f) {
        f.window->compare_launcher->compare_with_latest_differing();
        return f.root->findChild<QLabel*>(QStringLiteral("summary_label"))->text();
    };
    const std::vector<std::pair<const char*, std::function<QString(QueryFixture&)>>> firsts = {
        {"历史…", history_status}, {"比较… 从存档中选择…", picker_status}, {"比较…", summary_after_compare}};
    for (const auto& [action, where_told] : firsts) {
        // Every action gets its own damaged archive and its own window, since the first use sets
        // the file aside and would leave nothing for the next action to report.
        ArchiveFolder files;
        damage_archive(files.archive());
        // The test starts no server and sends no query; the address only fills the fixture's
        // parameter.
        QueryFixture f(QStringLiteral("https://127.0.0.1:9"));
        // A list in view that was never stored, so the first use of the archive is the action's.
        f.window->show_schedule({ostrel::TrainRecord{"G1", "过路车", "甲", "乙", "08:00", "08:05"}},
                                QStringLiteral("武汉"));
        const QString text = where_told(f);
        EXPECT_TRUE(text.contains(told)) << action << ": " << text.toStdString();
    }
}
