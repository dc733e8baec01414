// SPDX-License-Identifier: MIT
// Pages built to break the parser, through the real window and on to the export: each either lists the right rows
// or fails with a box, and whatever the view then lists exports to a workbook that opens.

#include "model/text_order.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace std::chrono_literals;
using ostrel::testing::HttpsServer;
using ostrel::testing::kPreviousRows;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::read_workbook;
using ostrel::testing::Response;
using ostrel::testing::station_page_around;
using ostrel::testing::station_row;
using ostrel::testing::WorkingFolder;

namespace {

const QString kStation = QStringLiteral("北京南");

// The real window against a local server, exporting into a folder of its own. Room for pages of tens of MiB: here
// the parser, not the request limits, has to cope.
struct PageFixture : QueryFixture, WorkingFolder {
    explicit PageFixture(const QString& url) : QueryFixture(url, 120s, 64 * 1024 * 1024) { fill_previous(); }

    bool query() { return QueryFixture::query(kStation, 120s); }

    QStringList files() const { return ostrel::testing::entries(folder.path()); }

    // Exports what the view lists and checks the workbook holds exactly that, ordered by train number.
    void expect_export_of_view()
    {
        boxes.clear();
        QTest::mouseClick(window->btn_export, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes().size(), 1);
        ASSERT_EQ(boxes.boxes()[0].text, QStringLiteral("导出成功！"));
        QList<QStringList> expected = rows();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QStringList& a, const QStringList& b) { return code_point_less(a[0], b[0]); });
        const auto book = read_workbook(folder.filePath(kStation + QStringLiteral("_列车信息.xlsx")));
        ASSERT_EQ(book.load_error, QString());
        ASSERT_EQ(book.bad_parts, QStringList());
        QList<QStringList> written;
        for (std::size_t r = 1; r < book.rows.size(); ++r) {
            QStringList& values = written.emplace_back();
            for (const auto& cell : book.rows[r])
                values.append(cell.value);
        }
        EXPECT_EQ(written, expected);
    }
};

} // namespace

TEST(HostilePage, PagesThatWouldLoseRowsFailWithTheCatchAllAndTheOldRowsStillExport)
{
    const QByteArray good = station_row({"G1", "北京南", "上海", "----", "09:00"});
    const struct {
        const char* name;
        QByteArray html;
    } cases[] = {
        // Past the parser's nesting limit whatever follows would be dropped quietly.
        {"a million nested tags inside a cell",
         station_page_around(
             good + station_row({"G2" + QByteArray("<span>").repeated(1000000), "北京南", "上海", "1", "2"}) + good)},
        {"a million rows of one cell", station_page_around(QByteArray("<tr><td>G1</td></tr>").repeated(1000000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server;
        server.set_response(kSearchPath, Response::page(c.html));
        PageFixture f(server.base_url());
        ASSERT_TRUE(f.query());
        ASSERT_EQ(f.boxes.boxes().size(), 1);
        EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("未查询到该车站的时刻表信息！"));
        EXPECT_EQ(f.rows(), kPreviousRows);
        f.expect_export_of_view();
    }
}

TEST(HostilePage, OddTextAndEncodingsListEveryRowAndExport)
{
    const QByteArray rows = station_row({"G1", "北京南", "上海虹桥", "----", "09:00"}) +
                            station_row({"K2", "哈尔滨", "北京南", "10:00", "----"}) +
                            station_row({"T3", "天津", "上海", "11:00", "11:05"});
    const QList<QStringList> listed = {{"G1", "始发车", "北京南", "上海虹桥", "----", "09:00"},
                                       {"K2", "终到车", "哈尔滨", "北京南", "10:00", "----"},
                                       {"T3", "过路车", "天津", "上海", "11:00", "11:05"}};
    QStringEncoder to_gbk("GB18030");
    const QByteArray gbk = to_gbk.encode(QString::fromUtf8(station_page_around(rows)));
    ASSERT_FALSE(QByteArrayView(gbk).isValidUtf8()); // else the case would prove nothing

    const struct {
        const char* name;
        QByteArray body;
        QByteArray content_type;
        QList<QStringList> rows;
    } cases[] = {
        {"GBK without any declaration", gbk, "text/html", listed},
        // Found by fuzzing: a character cut off at the very end failed the whole query.
        {"undeclared UTF-8 cut inside its last character", station_page_around(rows) + "\xE5\x8C", "text/html", listed},
        {"declared UTF-8 cut inside its last character", station_page_around(rows) + "\xE5", "text/html; charset=utf-8",
         listed},
        // The HTML parser drops the C0 controls and U+FFFE/U+FFFF that no document may hold; DEL and the C1
        // controls stay, and the export carries them.
        {"control characters and U+FFFE in cells",
         station_page_around(station_row({"G\xC2\x85"
                                          "1",
                                          "北京\x7F南", "上海\xEF\xBF\xBE",
                                          "\x01"
                                          "08:00",
                                          "09:\x1B"
                                          "00"}) +
                             station_row({"G2", "北京南", "上海\xEF\xBF\xBF",
                                          "08:\x1F"
                                          "00",
                                          "&#x7F;09:00"})),
         "text/html; charset=utf-8",
         {{"G\u00851", "过路车", "北京\u007F南", "上海", "08:00", "09:00"},
          {"G2", "始发车", "北京南", "上海", "08:00", "\u007F09:00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server;
        server.set_response(kSearchPath, Response::page(c.body, c.content_type));
        PageFixture f(server.base_url());
        ASSERT_TRUE(f.query());
        EXPECT_TRUE(f.boxes.boxes().isEmpty()) << f.boxes.boxes().value(0).text.toStdString();
        EXPECT_EQ(f.rows(), c.rows);
        f.expect_export_of_view();
    }
}

TEST(HostilePage, AFortyThousandCharacterCellIsListedWholeAndItsExportRefusedCleanly)
{
    const QByteArray long_station = QByteArray("站").repeated(40000);
    HttpsServer server;
    server.set_response(kSearchPath,
                        Response::page(station_page_around(station_row({"G1", long_station, "上海", "1", "2"}) +
                                                           station_row({"G2", "北京南", "上海", "3", "4"}))));
    PageFixture f(server.base_url());
    ASSERT_TRUE(f.query());
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    ASSERT_EQ(f.rows().size(), 2);
    EXPECT_EQ(f.row(0)[2], QString::fromUtf8(long_station));

    // Excel holds at most 32,767 characters in a cell: the export says which cell, and cuts nothing.
    QTest::mouseClick(f.window->btn_export, Qt::LeftButton);
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(
        f.boxes.boxes()[0].text,
        QStringLiteral("导出失败！\n错误信息: 第2行「始发站」超过Excel单元格上限32767个字符: '北京南_列车信息.xlsx'"));
    EXPECT_EQ(f.files(), QStringList());
}
