// SPDX-License-Identifier: MIT
// What the export must do on Windows: Chinese folders and names, CR LF lines, replacing files, a workbook held
// open by a spreadsheet application, and names that Windows would read as another place.
#include "export/exporter.h"
#include "support/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ostrel::export_failure_message;
using ostrel::export_schedule;
using ostrel::SheetRow;
using ostrel::testing::contents;
using ostrel::testing::entries;

namespace {

const QString kStation = QStringLiteral("北京");
const QString kWorkbook = QStringLiteral("北京_列车信息.xlsx");
const QString kTextFile = QStringLiteral("北京_信息.txt");

SheetRow train(const std::string& number)
{
    return {number, "过路车", "北京南", "上海虹桥", "08:00", "08:05"};
}

// A folder such as C:\Users\张三\Documents: Chinese characters in the path above the files.
struct ChineseFolder {
    QTemporaryDir root;
    QString path;
    ChineseFolder() : path(root.filePath(QStringLiteral("张三/文档"))) { QDir().mkpath(path); }
    QString file(const QString& name) const { return path + u'/' + name; }
};

// The workbook is read back by openpyxl on the Linux side of the run (tests/windows/read_back.py), from a folder
// of the build named 张三/文档: a Linux program started from inside Wine cannot be waited for.
TEST(WindowsExport, ChineseFolderAndNamesCrLfLinesAndAWorkbookForReadingBack)
{
    const QString folder = QString::fromUtf8(OSTREL_READ_BACK_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : entries(folder))
        ASSERT_TRUE(QFile::remove(folder + u'/' + name));

    ASSERT_EQ(export_schedule(folder, kStation, {train("G2"), train("G1")}, QStringLiteral("第一行\n第二行")),
              std::nullopt);

    EXPECT_EQ(entries(folder), (QStringList{kTextFile, kWorkbook}));
    EXPECT_EQ(contents(folder + u'/' + kTextFile), QStringLiteral("第一行\r\n第二行\r\n").toUtf8());
    EXPECT_TRUE(contents(folder + u'/' + kWorkbook).startsWith("PK\x03\x04"));
}

TEST(WindowsExport, ASecondExportReplacesBothFiles)
{
    const ChineseFolder folder;
    ASSERT_EQ(export_schedule(folder.path, kStation, {train("G1")}, QStringLiteral("first")), std::nullopt);
    const QByteArray first_workbook = contents(folder.file(kWorkbook));

    ASSERT_EQ(export_schedule(folder.path, kStation, {train("D5"), train("D6")}, QStringLiteral("second")),
              std::nullopt);

    EXPECT_NE(contents(folder.file(kWorkbook)), first_workbook);
    EXPECT_EQ(contents(folder.file(kTextFile)), QByteArray("second\r\n"));
    EXPECT_EQ(entries(folder.path), (QStringList{kTextFile, kWorkbook}));
}

// Another process holds the workbook as Excel does: the user is asked to close it, the file is untouched, no
// temporary file stays, and the text file is not written since it comes after the workbook.
TEST(WindowsExport, AWorkbookHeldOpenAsksToCloseItAndStaysAsItWas)
{
    const ChineseFolder folder;
    ASSERT_EQ(export_schedule(folder.path, kStation, {train("G1")}, {}), std::nullopt);
    ASSERT_TRUE(QFile::remove(folder.file(kTextFile)));
    const QByteArray before = contents(folder.file(kWorkbook));

    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(OSTREL_HOLD_OPEN),
                 {QDir::toNativeSeparators(folder.file(kWorkbook))});
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));

    const auto failure = export_schedule(folder.path, kStation, {train("G9")}, QStringLiteral("info"));
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(export_failure_message(*failure), QStringLiteral("导出失败！\n请关闭现有Excel表格后再行导出！"));
    EXPECT_EQ(contents(folder.file(kWorkbook)), before);
    EXPECT_EQ(entries(folder.path), QStringList{kWorkbook});
}

// "D:x" names a path on drive D and "北京:x" a hidden stream of a file named 北京: both refused, nothing written.
TEST(WindowsExport, NamesWithAColonAreRefusedLikeSeparators)
{
    for (const QString& entry : {QStringLiteral("D:x"), QStringLiteral("北京:x"), QStringLiteral(":x")}) {
        const ChineseFolder folder;
        const auto failure = export_schedule(folder.path, entry, {train("G1")}, {});
        ASSERT_TRUE(failure.has_value()) << entry.toStdString();
        EXPECT_EQ(export_failure_message(*failure),
                  QStringLiteral("导出失败！\n错误信息: 站名不能含有“/”、“\\”或“:”: '") + entry +
                      QStringLiteral("_列车信息.xlsx'"));
        EXPECT_EQ(entries(folder.path), QStringList()) << entry.toStdString();
        EXPECT_EQ(entries(folder.root.path()), QStringList{QStringLiteral("张三")}) << entry.toStdString();
    }
}

} // namespace
