// SPDX-License-Identifier: MIT
// The plain-page reader takes the pages of the site's shape without building their tree, gives the tree's records
// for them, and leaves every shape the tree builder would rearrange to the tree.

#include "lookup/plain_page_reader.h"
#include "lookup/schedule_parser.h"

#include <gtest/gtest.h>

#include <string>

using ostrel::ParseOutcome;
using ostrel::ParseResult;
using ostrel::read_plain_page;

namespace {

const std::string kHeading = "<tr><th>车次</th><th>类型</th><th>始发站</th><th>发时</th><th>经停站</th>"
                             "<th>到点</th><th>开点</th><th>终到站</th><th>终到时</th></tr>\n";
const std::string kRow = "<tr class=\"odd\">\n  <td><a href=\"/t?n=G1\" target=\"_blank\">G1</a>&nbsp;</td>"
                         "<td>高速</td><td><a href='/s'>甲</a></td><td>07:00</td><td>1小时</td><td>&nbsp;----</td>"
                         "<td>08:05&nbsp;</td><td>乙</td><td>12:00</td>\n</tr>\n";

std::string page(const std::string& table, const std::string& before = "", const std::string& after = "")
{
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>车站</title>"
           "<script>var a = '<table>' + (1 < 2);</script><style>td > a {}</style></head>\n<body>"
           "<div class=\"header\"><a href=\"/\">首页</a><ul><li><a href=\"/x\">查询</a></li></ul><form><input "
           "name=q value=\"<td>\"></form></div><h1>甲站</h1><p class=tip>以下车次</p>" +
           before + table + after + "<table class=hot><tr><td>热门</td></tr></table></body></html>\n";
}

void expect_same_as_tree(const std::string& html, const ParseResult& plain)
{
    const ParseResult tree = ostrel::parse_schedule_tree(html, "甲");
    ASSERT_EQ(plain.outcome, tree.outcome) << html;
    ASSERT_EQ(plain.records.size(), tree.records.size()) << html;
    for (std::size_t i = 0; i < tree.records.size(); ++i)
        EXPECT_EQ(ostrel::fields(plain.records[i]), ostrel::fields(tree.records[i])) << html;
}

} // namespace

TEST(PlainPageReader, ReadsPlainPagesAsTheTreeDoes)
{
    const std::string numbers = "<tr><td>&#71;&#x31;&amp;&lt;&gt;&quot; a & b</td><td>-</td><td>\r\n甲\r</td><td>x</td>"
                                "<td>y</td><td>&#12288;1</td><td><b>2<i>3</i></b><!-- no --><br></td><td><div>乙</div>"
                                "</td><td>z</td></tr>";
    const struct {
        std::string html;
        std::size_t records;
    } cases[] = {
        {page("<table class=\"result\">\n" + kHeading + kRow + kRow + "</table>"), 2},
        {page("<table><thead>" + kHeading + "</thead><tbody>" + kRow + "</tbody>\n<tbody>" + kRow + "</tbody></table>"),
         2},
        // End tags the tree builder implies for cells, rows and sections.
        {page("<table>" + kHeading +
              "<tr><td>G1<td>-<td>甲<td>x<td>y<td>1<td>2<td>乙<td>z\n<tr><td>G2<td>-<td>乙"
              "<td>x<td>y<td>1<td>2<td>甲<td>z</table>"),
         2},
        {page("<table>" + kHeading + numbers + "</table>"), 1},
        {page("<table>" + kHeading +
              "<tr><th>G1</th><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td><td>f</td>"
              "<td>g</td><td>h</td></tr></table>"),
         1},
        {page("<table border=1 class = x id='a>b' / >" + kHeading + kRow + "</table>", "<div/>"), 1},
        {page("<table>" + kHeading + "</table>"), 0},
    };
    for (const auto& c : cases) {
        const std::optional<ParseResult> plain = read_plain_page(c.html, "甲");
        ASSERT_TRUE(plain.has_value()) << c.html;
        EXPECT_EQ(plain->records.size(), c.records) << c.html;
        expect_same_as_tree(c.html, *plain);
    }
}

TEST(PlainPageReader, OutcomesOtherThanRecordsAreTheTreesToo)
{
    for (const std::string& html : {std::string("<html><body><div>no table</div></body></html>"),
                                    page("<table>" + kHeading + "<tr><td>G1</td><td>-</td></tr></table>")}) {
        const std::optional<ParseResult> plain = read_plain_page(html, "甲");
        ASSERT_TRUE(plain.has_value()) << html;
        EXPECT_NE(plain->outcome, ParseOutcome::Parsed) << html;
        expect_same_as_tree(html, *plain);
    }
}

TEST(PlainPageReader, LeavesEveryShapeTheTreeBuilderRearrangesToTheTree)
{
    const std::string table = "<table>" + kHeading + kRow + "</table>";
    const std::string cells = "<td>-</td><td>甲</td><td>x</td><td>y</td><td>1</td><td>2</td><td>乙</td><td>z</td>";
    const std::string declined[] = {
        page(table, "<p>"),                                   // the table closes the paragraph, or nests in it
        page(table, "<b><i>x</b></i>"),                       // misnested formatting
        page(table, "<div></span></div>"),                    // a stray end tag
        page("<table>" + kHeading + "x" + kRow + "</table>"), // text moved out of the table
        page("<table>" + kHeading + "<tr><td><table><tr><td>n</td></tr></table></td>" + cells + "</tr></table>"),
        page("<table>" + kHeading + "<tr><td><b>G1<td>" + cells + "</tr></table>"),   // a cell closed with <b> open
        page("<table>" + kHeading + "<tr><td>&copy;</td>" + cells + "</tr></table>"), // a reference not known here
        page("<table>" + kHeading + "<tr><td>&#128;</td>" + cells + "</tr></table>"), // replaced by the tree builder
        page("<table>" + kHeading + "<tr><td>\x01</td>" + cells + "</tr></table>"),   // a kept control character
        page(table, "<svg><g></g></svg>"),                                            // foreign content
        page(table, "<template></template>"),
        page(table, "<select><option>x</select>"),
        page(table, "<!-- a -- b -->"),                           // a comment with "--" inside
        page(table, "<script><!--<script></script>--></script>"), // a script's escape
        page(table, "<textarea>\n</textarea>"),
        "<html><body><table>" + kHeading + kRow,    // a table the end of the page closes
        page(table, std::string("<i>a\0b</i>", 9)), // NUL, which the tree builder drops
        page(table,
             [] {
                 std::string deep;
                 for (int i = 0; i < 70; ++i)
                     deep += "<div>";
                 return deep;
             }()),
        page(
            table, "<div" +
                       [] {
                           std::string many;
                           for (int i = 0; i < 40; ++i)
                               many += " a" + std::to_string(i);
                           return many;
                       }() +
                       ">"),
    };
    for (const std::string& html : declined)
        EXPECT_FALSE(read_plain_page(html, "甲").has_value()) << html;
}
