// SPDX-License-Identifier: MIT
// What ostrel-cli takes from outside besides the site's answers: station lists, saved pages and pages whose head
// misleads, run as the real program.
#include "support/cli_process.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using ostrel::testing::CliProcess;
using ostrel::testing::Finished;
using ostrel::testing::HttpsServer;
using ostrel::testing::read_workbook;
using ostrel::testing::Response;

namespace {

constexpr qint64 kCap = qint64(8) * 1024 * 1024;

Finished run_cli(const QStringList& arguments, const QString& folder)
{
    return CliProcess(QStringLiteral(OSTREL_CLI), arguments, folder).wait();
}

QString write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

// A file of `size` bytes that holds none on disk.
QString sparse_file(const QString& path, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && ::ftruncate(file.handle(), size) == 0);
    return path;
}

// A UTF-8 page of 郑州 whose head first holds a GB2312 declaration inside a comment.
QByteArray misleading_page()
{
    return ostrel::testing::station_page_around(
        ostrel::testing::station_row({"G1", "郑州", "北京西", "----", "08:00"}) +
            ostrel::testing::station_row({"K2", "广州", "郑州", "10:00", "----"}),
        R"(<!--<meta http-equiv="Content-Type" content="text/html; charset=gb2312">--><meta charset="utf-8">)");
}

} // namespace

// Lists and saved pages are capped as the site's pages are: a device that never ends or a file of gigabytes is
// refused after the cap and one byte more, never read whole.
TEST(CliInputs, StationListsAndSavedPagesPastThePageCapAreRefused)
{
    QTemporaryDir out;
    const QString huge = sparse_file(out.filePath("huge"), qint64(1200) * 1024 * 1024);
    const QString over = sparse_file(out.filePath("over"), kCap + 1);
    // Exactly the cap: read, and refused only for what it holds.
    const QString list_at_cap = write_file(out.filePath("list"), QByteArray(kCap - 1, '\n') + '\xFF');
    const QString page_at_cap =
        write_file(out.filePath("page"),
                   ostrel::testing::station_page({{"D1", "上海", "成都", "06:00", "06:10"}}).leftJustified(kCap, ' '));
    const struct {
        QStringList arguments;
        int exit_code;
        QString message;
    } cases[] = {
        {{"-f", "/dev/zero"}, 2, "ostrel-cli: 无法读取站名文件 /dev/zero：文件超过8 MiB的上限"},
        {{"-f", huge}, 2, "无法读取站名文件 " + huge + "：文件超过8 MiB的上限"},
        {{"-f", over}, 2, "无法读取站名文件 " + over + "：文件超过8 MiB的上限"},
        {{"-f", list_at_cap}, 2, "第8388608行既不是UTF-8也不是GBK编码的站名"},
        {{"--page", "/dev/zero", "北京"}, 1, "ostrel-cli: 北京：无法读取网页文件/dev/zero：文件超过8 MiB的上限"},
        {{"--page", huge, "北京"}, 1, "北京：无法读取网页文件" + huge + "：文件超过8 MiB的上限"},
        {{"--page", over, "北京"}, 1, "北京：无法读取网页文件" + over + "：文件超过8 MiB的上限"},
        {{"--page", page_at_cap, "北京"}, 0, ""},
    };
    for (const auto& c : cases) {
        const Finished run =
            run_cli(QStringList{"--no-archive", "-q", "-o", out.filePath("out")} + c.arguments, out.path());
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments.join(u' ').toStdString() << run.err.toStdString();
        if (c.message.isEmpty())
            EXPECT_EQ(run.err, "") << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

// The HTML standard's prescan passes over comments: a UTF-8 page that first declares GB2312 inside one, served
// without a charset in its header or read from a file, is read as UTF-8, classed and stored so.
TEST(CliInputs, ADeclarationInsideACommentLeavesAUtf8PageUtf8)
{
    HttpsServer server;
    server.set_response(ostrel::testing::search_target("郑州"), Response::page(misleading_page(), "text/html"));
    QTemporaryDir out;
    const QString ca = write_file(out.filePath("ca.pem"), HttpsServer::test_certificate_pem());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
    environment.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
    const QString archive = out.filePath("archive.sqlite");
    const QString page = write_file(out.filePath("page.html"), misleading_page());

    const QStringList reads[] = {{"郑州"}, {"--page", page, "郑州"}};
    for (const QStringList& read : reads) {
        const Finished run =
            CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                       QStringList{"--archive", archive, "-o", out.filePath("live")} + read, out.path(), environment)
                .wait();
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "郑州\t共2\t始发1\t终到1\t过路0\tok\n") << read.join(u' ').toStdString();
    }
    // Stored as read: the station's name and counts in the history, its trains exported again from the archive.
    const Finished history = run_cli({"--archive", archive, "--history", "郑州"}, out.path());
    const QStringList lines = history.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << history.err.toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(line.split(u'\t').mid(3, 4), QStringList({"2", "1", "1", "0"})) << line.toStdString();
    const Finished again =
        run_cli({"--archive", archive, "--from-archive", "1", "-o", out.filePath("stored")}, out.path());
    EXPECT_EQ(again.out, "郑州\t共2\t始发1\t终到1\t过路0\tok\n") << again.err.toStdString();
    const auto book = read_workbook(out.filePath("stored/郑州_列车信息.xlsx"));
    ASSERT_EQ(book.rows.size(), 3u) << book.load_error.toStdString();
    EXPECT_EQ(book.rows[1][0].value, "G1");
    EXPECT_EQ(book.rows[1][1].value, "始发车");
    EXPECT_EQ(book.rows[1][2].value, "郑州");
    EXPECT_EQ(book.rows[2][3].value, "郑州");
}
