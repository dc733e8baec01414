// SPDX-License-Identifier: MIT
#include "cli/options.h"
#include "support/files.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ostrel;

TEST(ProfileCli, WritesTheProfileWorkbookBesideTheStationsTwoFilesWhichStayAsTheyWere)
{
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ostrel::testing::station_page({{"G1", "长沙", "北京", "----", "08:10"},
                                              {"K2", "广州", "长沙", "08:40", "----"},
                                              {"D3", "武汉", "广州", "21:00", "21:05"}}));
    file.close();
    const auto run = [&](const QString& out, QStringList extra) {
        QDir(folder.path()).mkpath(out);
        QProcess cli;
        cli.setWorkingDirectory(folder.path());
        cli.start(QStringLiteral(OSTREL_CLI), extra << QStringLiteral("--no-archive") << QStringLiteral("-q")
                                                    << QStringLiteral("--page") << page << QStringLiteral("-o")
                                                    << folder.filePath(out) << QStringLiteral("长沙"));
        EXPECT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    };
    run(QStringLiteral("plain"), {});
    run(QStringLiteral("profile"), {QStringLiteral("--profile")});

    EXPECT_EQ(ostrel::testing::entries(folder.filePath(QStringLiteral("profile"))),
              (QStringList{"长沙_信息.txt", "长沙_列车信息.xlsx", "长沙_概况.xlsx"}));
    EXPECT_EQ(ostrel::testing::contents(folder.filePath(QStringLiteral("profile/长沙_信息.txt"))),
              ostrel::testing::contents(folder.filePath(QStringLiteral("plain/长沙_信息.txt"))));
    EXPECT_EQ(ostrel::testing::read_workbook(folder.filePath(QStringLiteral("profile/长沙_列车信息.xlsx"))).rows.size(),
              ostrel::testing::read_workbook(folder.filePath(QStringLiteral("plain/长沙_列车信息.xlsx"))).rows.size());

    const ostrel::testing::WorkbookContent profile =
        ostrel::testing::read_workbook(folder.filePath(QStringLiteral("profile/长沙_概况.xlsx")));
    ASSERT_EQ(profile.load_error, QString());
    EXPECT_TRUE(profile.bad_parts.isEmpty()) << profile.bad_parts.join(u'\n').toStdString();
    EXPECT_EQ(profile.sheet_names, QStringList{QStringLiteral("概况")});
    // Hour 8: G1 starting here and K2 ending here; hour 21: D3 passing.
    ASSERT_GE(profile.rows.size(), 26u);
    EXPECT_EQ(profile.rows[9][1].value, QStringLiteral("1"));
    EXPECT_EQ(profile.rows[9][4].value, QStringLiteral("1"));
    EXPECT_EQ(profile.rows[9][7].value, QStringLiteral("1"));
    EXPECT_EQ(profile.rows[9][8].value, QStringLiteral("1"));
    EXPECT_EQ(profile.rows[22][2].value, QStringLiteral("1"));
    EXPECT_EQ(profile.rows[22][9].value, QStringLiteral("1"));
}

TEST(ProfileCli, OnlyWhereStationsAreRead)
{
    for (const QStringList& arguments :
         {QStringList{"--profile", "--history"}, QStringList{"--profile", "--from-archive", "3"},
          QStringList{"--profile", "--compare", "a.xlsx", "b.xlsx"}}) {
        const cli::CommandLine line = cli::parse_command_line(QStringList{"ostrel-cli"} + arguments, "1.0");
        EXPECT_FALSE(line.options) << arguments.join(u' ').toStdString();
        EXPECT_EQ(line.exit_status, cli::kUsageStatus);
    }
    const cli::CommandLine line = cli::parse_command_line({"ostrel-cli", "--profile", "长沙"}, "1.0");
    ASSERT_TRUE(line.options);
    EXPECT_TRUE(line.options->profile);
    EXPECT_TRUE(cli::help_text().contains(QStringLiteral("--profile")));
}
