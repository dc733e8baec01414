// SPDX-License-Identifier: MIT
#include "compare/changes_export.h"
#include "export/exporter.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/workbook_reader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <unistd.h>

namespace ostrel {
namespace {

// Writes change workbooks into temporary folders and checks the result by the returned failure,
// the message made from it and what is left in the folder. An empty optional means success, and a
// string is passed to export_failure_message for the text a user would see. The comparison built
// here holds one train moved from 08:00 to 07:48, so a workbook made from it has a heading and one
// row.
ScheduleComparison one_retimed_train()
{
    return compare_schedules({{"1461", "过路车", "北京", "上海", "08:00", "08:05"}},
                             {{"1461", "过路车", "北京", "上海", "07:48", "07:53"}});
}

TEST(ChangesExport, NamesNeverLeaveTheFolder)
{
    QTemporaryDir dir;
    // A separator, the parent folder itself and a line break are each refused, and the folder must
    // stay empty after each refusal.
    for (const QString& station : {QStringLiteral("../北京"), QStringLiteral(".."), QStringLiteral("北\n京")}) {
        const auto failure = export_changes(dir.path(), station, one_retimed_train());
        ASSERT_TRUE(failure.has_value()) << station.toStdString();
        EXPECT_TRUE(export_failure_message(*failure).startsWith(QStringLiteral("导出失败！\n错误信息: 站名不能")));
        EXPECT_EQ(testing::entries(dir.path()), QStringList());
    }
}

// A workbook held open refuses writing as a read-only one does; CI runs as root, whom permission bits do not stop,
// so the export runs in a child that is "nobody".
TEST(ChangesExport, AWorkbookThatCannotBeReplacedStaysAsItWasWithTheMainExportsMessage)
{
    using std::filesystem::perms;
    QTemporaryDir dir;
    // An empty comparison makes the first workbook, so a later write of the one changed train
    // would show in its bytes.
    ASSERT_EQ(export_changes(dir.path(), QStringLiteral("北京"), compare_schedules({}, {})), std::nullopt);
    const QString path = dir.filePath(QStringLiteral("北京_变化.xlsx"));
    const QByteArray old = testing::contents(path);
    std::filesystem::permissions(path.toStdString(), perms::owner_read | perms::group_read | perms::others_read);
    // The child does not own the folder, so it is opened to everyone; the refusal must then come
    // from the workbook's own read-only mode.
    std::filesystem::permissions(dir.path().toStdString(), perms::all);
    const std::optional<QByteArray> report = testing::run_in_child([&]() -> QByteArray {
        constexpr uid_t nobody = 65534;
        // The user id goes last, because without root's rights the groups could no longer be
        // changed. A failure reports "-", which fails the message check below.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            return "-";
        const auto failure = export_changes(dir.path(), QStringLiteral("北京"), one_retimed_train());
        return failure ? QByteArray::fromStdString(*failure) : QByteArray("written");
    });
    std::filesystem::permissions(dir.path().toStdString(), perms::owner_all);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(export_failure_message(report->toStdString()),
              QStringLiteral("导出失败！\n请关闭现有Excel表格后再行导出！"));
    EXPECT_EQ(testing::contents(path), old);
    EXPECT_EQ(testing::entries(dir.path()), QStringList{QStringLiteral("北京_变化.xlsx")});

    const testing::WorkbookContent book = testing::read_workbook(path);
    ASSERT_EQ(book.rows.size(), 1u); // the empty comparison: the heading row alone
    EXPECT_EQ(book.rows[0].size(), 12u);
}

TEST(ChangesExport, EveryCellIsTextAShiftAndADigitsOnlyNumberIncluded)
{
    QTemporaryDir dir;
    ASSERT_EQ(export_changes(dir.path(), QStringLiteral("北京"), one_retimed_train()), std::nullopt);
    const testing::WorkbookContent book = testing::read_workbook(dir.filePath(QStringLiteral("北京_变化.xlsx")));
    ASSERT_EQ(book.load_error, QString());
    ASSERT_EQ(book.rows.size(), 2u);
    const QStringList expected = {"改点",  "1461", "",     "北京",  "上海",  "08:00",
                                  "08:05", "北京", "上海", "07:48", "07:53", "−12"};
    // 07:48 less 08:00 is −12, written with the minus sign U+2212 and not a hyphen.
    for (std::size_t c = 0; c < book.rows[1].size(); ++c) {
        EXPECT_EQ(book.rows[1][c].value, expected[qsizetype(c)]) << c;
        // An empty cell reads back as "n", the type of a cell that declares none.
        EXPECT_EQ(book.rows[1][c].type, expected[qsizetype(c)].isEmpty() ? "n" : "s") << c;
    }
}

} // namespace
} // namespace ostrel
