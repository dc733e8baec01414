// SPDX-License-Identifier: MIT
#include "lookup/page_tree.h"
#include "lookup/schedule_parser.h"

#include "support/reserved_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

using ostrel::parse_schedule_page;
using ostrel::ParseOutcome;
using ostrel::ParseResult;
using ostrel::TrainRecord;

namespace {

const std::string kHeading = "<tr><th>车次</th><th>类型</th><th>始发站</th><th>发时</th><th>经停站</th>"
                             "<th>到点</th><th>开点</th><th>终到站</th><th>终到时</th></tr>";

std::string row(std::initializer_list<std::string> cells)
{
    std::string html = "<tr>";
    for (const std::string& cell : cells)
        html += "<td>" + cell + "</td>";
    return html + "</tr>\n";
}

// A data row of the site's shape: nine cells, the ones read being 0, 2, 5, 6 and 7.
std::string train(const std::string& number, const std::string& from, const std::string& to,
                  const std::string& arrival = "08:00", const std::string& departure = "08:05")
{
    return row({number, "高速", from, "07:00", "x", arrival, departure, to, "12:00"});
}

std::string page(const std::string& table_body, const std::string& before = "")
{
    return "<!DOCTYPE html><html><head><title>车站</title></head><body>" + before + "<table>" + kHeading + table_body +
           "</table></body></html>";
}

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(Parser, ReadsCellsInRecordOrderAndClassesEachTrain)
{
    const std::string html =
        page(train("G1", "北京南", "上海虹桥", "----", "09:00") + train("G2", "上海虹桥", "北京南", "14:00", "----") +
             train("G3", "北京南", "北京南") + train("G4", "天津", "上海", "10:01", "10:03"));
    const ParseResult result = parse_schedule_page(html, "北京南");
    ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << result.error;
    const std::vector<TrainRecord> expected = {
        {"G1", "始发车", "北京南", "上海虹桥", "----", "09:00"},
        {"G2", "终到车", "上海虹桥", "北京南", "14:00", "----"},
        {"G3", "始发车", "北京南", "北京南", "08:00", "08:05"},
        {"G4", "过路车", "天津", "上海", "10:01", "10:03"},
    };
    EXPECT_EQ(result.records, expected);
}

TEST(Parser, ClassesByExactComparisonWithTheNameAsTyped)
{
    struct Case {
        const char* start;
        const char* end;
        const char* station;
        const char* expected;
    };
    const Case cases[] = {
        {"北京", "上海", "北京", "始发车"},         {"上海", "北京", "北京", "终到车"},
        {"北京", "北京", "北京", "始发车"},         {"上海", "广州", "北京", "过路车"},
        {"北京西", "上海", "北京", "过路车"},                                            // a prefix is no match
        {"上海", "北京西", "北京", "过路车"},       {"北京", "北京", "北京 ", "过路车"}, // trailing blank as typed
        {"北京", "上海", "\xC2\xA0北京", "过路车"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ostrel::class_train(c.start, c.end, c.station), c.expected)
            << c.start << "|" << c.end << "|" << c.station;

    // The same through the page: the station name is compared untrimmed, the cells trimmed.
    const ParseResult result =
        parse_schedule_page(page(train("K1", "北京", "上海") + train("K2", "上海", "北京")), "北京 ");
    ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << result.error;
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].train_type, "过路车");
    EXPECT_EQ(result.records[1].train_type, "过路车");
}

TEST(Parser, CellTextIsAllInnerTextDecodedAndTrimmed)
{
    struct Case {
        std::string cell;
        std::string expected;
    };
    const Case cases[] = {
        {"&nbsp;G1&nbsp;", "G1"},
        {"\u00A0G1\u00A0", "G1"},
        {"\u3000G1\u3000", "G1"},
        {" \r\n\tG1 \n", "G1"},
        {"&nbsp; \u3000 G1\u2028\u00A0", "G1"},
        {"<a href=\"/train/G1\">G1</a>", "G1"},
        {"&nbsp;<a href=\"/x\"> <b>G</b><i>1</i> </a>&nbsp;", "G1"},
        {"G<!-- hidden -->1<!---->", "G1"},
        {"&#x47;&#49;&amp;&lt;&gt;&quot;&#20140;", "G1&<>\"京"},
        {"G 1&nbsp;次", "G 1\u00A0次"},       // white space inside stays
        {"\u200BG1\u200B", "\u200BG1\u200B"}, // zero-width space is not white space
        {"&nbsp;", ""},
        {"", ""},
        {"G1🚄", "G1🚄"},
        {"G1<script>var a;</script>", "G1var a;"}, // every text node counts, script text too
    };
    for (const Case& c : cases) {
        const ParseResult result = parse_schedule_page(page(train(c.cell, "甲", "乙")), "甲");
        ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << c.cell << " " << result.error;
        ASSERT_EQ(result.records.size(), 1u) << c.cell;
        EXPECT_EQ(result.records[0].train_no, c.expected) << c.cell;
    }
}

TEST(Parser, TrimsUnicodeSpaceOnlyAtTheEnds)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"\u00A0\u3000\u2003\u2028\u2029\u0085\u202F\u205F\u1680", ""},
        {"\u3000北 京\u3000", "北 京"},
        {"\u200B", "\u200B"},
        {"\uFEFFa\uFEFF", "a"}, // shows as nothing, and a workbook reader drops it at the start
        {"a\uFEFFb", "a\uFEFFb"},
        {"\u00A0\xFF", "\xFF"}, // bytes that are not UTF-8 stop the trim instead of being cut apart
        {"\xE3\x80 a", "\xE3\x80 a"},
        {"a\xE3\x80", "a\xE3\x80"},
        {"\U0001F684\u3000", "\U0001F684"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ostrel::trim_unicode_space(c.text), c.expected) << c.text;
}

TEST(Parser, ReadsOnlyTheFirstTableAndPassesOverItsFirstRow)
{
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> train_numbers;
    };
    const Case cases[] = {
        {"heading only", page(""), {}},
        {"later table holds the timetable",
         "<table><tr><td>搜索</td></tr></table>" + page(train("G1", "甲", "乙")),
         {}},
        {"first table deep inside the layout",
         "<div><div><span>x</span><div>" + page(train("G1", "甲", "乙")) + "</div></div></div>" +
             "<table><tr><td>nav</td></tr><tr><td>1</td></tr></table>",
         {"G1"}},
        {"first row dropped even when it is a data row",
         "<table>" + train("G0", "甲", "乙") + train("G1", "甲", "乙") + "</table>",
         {"G1"}},
        {"heading row of th cells before rows in tbody",
         "<table><thead>" + kHeading + "</thead><tbody>" + train("G1", "甲", "乙") + train("G2", "甲", "乙") +
             "</tbody></table>",
         {"G1", "G2"}},
        {"cells after the eighth ignored, as are extra rows' th",
         page(row({"G1", "", "甲", "", "", "1", "2", "乙", "x", "y", "z"}) +
              "<tr><th>note</th><td>G2</td><td>b</td><td>甲</td><td>d</td><td>e</td><td>1</td><td>2</td>"
              "<td>乙</td></tr>"),
         {"G1", "G2"}},
        {"encoding declaration in the page ignored",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
         "<meta charset=\"iso-8859-1\"></head><body><table>" +
             kHeading + train("京K1", "甲", "乙") + "</table></body></html>",
         {"京K1"}},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse_schedule_page(c.html, "甲");
        ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << c.name << ": " << result.error;
        std::vector<std::string> numbers;
        for (const TrainRecord& record : result.records)
            numbers.push_back(record.train_no);
        EXPECT_EQ(numbers, c.train_numbers) << c.name;
    }
}

TEST(Parser, NestedTableRowsAndCellsCountInTheOuterTable)
{
    // The outer row's cells are K1, the cell holding the inner table, then the inner row's cells i0..i7.
    const std::string inner = "<table>" + row({"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7"}) + "</table>";
    const std::string html = page(row({"K1", inner, "z2", "z3", "z4", "z5", "z6", "z7"}));
    const ParseResult result = parse_schedule_page(html, "i2");
    ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << result.error;
    const std::vector<TrainRecord> expected = {
        {"K1", "过路车", "i0", "i5", "i3", "i4"},
        {"i0", "始发车", "i2", "i7", "i5", "i6"},
    };
    EXPECT_EQ(result.records, expected);
}

TEST(Parser, RepairsUnclosedAndMisnestedMarkup)
{
    const std::string html = "<html><body><p>车站<b><i>信息</b></i><table><tr><th>车次<th>x"
                             "<tr><td><b><i>G1</b></i><td>x<td><span>北京<td>x<td>x<td>08:00<td>08:05<td>上海"
                             "<tr><td>G2<td>x<td>上海<td>x<td>x<td>09:00<td>09:05<td>北京<td>"
                             "</table><div><span></div>";
    const ParseResult result = parse_schedule_page(html, "北京");
    ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << result.error;
    const std::vector<TrainRecord> expected = {
        {"G1", "始发车", "北京", "上海", "08:00", "08:05"},
        {"G2", "终到车", "上海", "北京", "09:00", "09:05"},
    };
    EXPECT_EQ(result.records, expected);
}

TEST(Parser, PageWithoutTableIsNoTable)
{
    const std::string pages[] = {
        "",
        " \n ",
        "<html><body><p>没有找到该车站</p></body></html>",
        "<tr><td>G1</td><td>x</td></tr>",
        "<!-- <table><tr><td>G1</td></tr></table> -->",
    };
    for (const std::string& html : pages)
        EXPECT_EQ(parse_schedule_page(html, "甲").outcome, ParseOutcome::NoTable) << html;
}

TEST(Parser, FailsWholeWhenARowIsShortOrContentIsLost)
{
    const std::string good = train("G1", "甲", "乙") + train("G2", "甲", "乙");
    struct Case {
        const char* name;
        std::string html;
    };
    const Case cases[] = {
        {"short row after good rows", page(good + row({"G3", "b", "甲", "d", "e", "1", "2"}) + good)},
        {"short row first", page(row({"G3"}) + good)},
        {"th is not a cell", page(good + "<tr><td>G3</td><td>b</td><td>甲</td><td>d</td><td>e</td>"
                                         "<td>1</td><td>2</td><th>乙</th></tr>")},
        {"empty row", page(good + "<tr></tr>")},
        // Building these trees costs time quadratic in their depth: refused once past the budget.
        {"million divs before the table", page(good, repeat("<div>", 1000000))},
        {"million b around the table", repeat("<b>", 1000000) + page(good)},
        {"not UTF-8", page(good + train("G\xFF", "甲", "乙"))},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse_schedule_page(c.html, "甲");
        EXPECT_EQ(result.outcome, ParseOutcome::Failed) << c.name;
        EXPECT_TRUE(result.records.empty()) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

TEST(Parser, DeepNestingAndNulBytesReadAsInABrowser)
{
    const std::string good = train("G1", "甲", "乙") + train("G2", "甲", "乙") + train("G3", "甲", "乙");
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        std::string html;
        std::vector<std::string> numbers;
    } cases[] = {
        {"table after 512 nested divs", page(good, repeat("<div>", 512)), {"G1", "G2", "G3"}},
        {"table after 3000 nested spans and divs", page(good, repeat("<span><div>", 1500)), {"G1", "G2", "G3"}},
        {"rows after a cell nested 600 deep",
         page(train("G1", "甲", "乙") + row({"G2", "b", "甲", "d", "e", "1", "2", "乙", repeat("<div>", 600)}) +
              train("G3", "甲", "乙")),
         {"G1", "G2", "G3"}},
        // A NUL in text is dropped, as browsers drop it; it stops nothing.
        {"NUL inside a number", page(train("G1", "甲", "乙") + train("G" + nul + "2", "甲", "乙")), {"G1", "G2"}},
        {"NUL byte at the start", nul + page(good), {"G1", "G2", "G3"}},
        {"NUL byte where a cell begins", page(train(nul + "G1", "甲", "乙")), {"G1"}},
    };
    for (const auto& c : cases) {
        const ParseResult result = parse_schedule_page(c.html, "甲");
        ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << c.name << ": " << result.error;
        std::vector<std::string> numbers;
        for (const TrainRecord& record : result.records) {
            numbers.push_back(record.train_no);
            EXPECT_EQ(record.start_station, "甲") << c.name;
        }
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

TEST(Parser, ReadsMarkupAsBrowsersRepairIt)
{
    const std::string cells = "<td>K1<td>x<td>甲<td>x<td>x<td>1<td>2<td>乙";
    const TrainRecord k1 = {"K1", "始发车", "甲", "乙", "1", "2"};
    const struct {
        const char* name;
        std::string html;
        std::vector<TrainRecord> records;
    } cases[] = {
        {"heading of bare th with no tr", "<table><th>车次<th>始发<tr>" + cells + "</table>", {k1}},
        {"cells with no tr after the heading", "<table>" + kHeading + cells + "</table>", {k1}},
        {"stray end tags of rows", "<table>" + kHeading + "</tr></tr><tr>" + cells + "</tr></tr></table>", {k1}},
        {"legacy references without semicolons",
         page("<tr><td>&nbspK1<td>x<td>甲&nbsp<td>x<td>x<td>1&amp2<td>2&lpar<td>乙"),
         {{"K1", "始发车", "甲", "乙", "1&2", "2&lpar"}}},
        {"cell closed by the next one after div, strong, center, nobr and wbr",
         page("<tr><td><div><strong><center><nobr>K1<wbr><td>x<td>甲<td>x<td>x<td>1<td>2<td>乙"),
         {k1}},
        {"table in a template before the timetable",
         "<template><table><tr><td>t</table></template>" + page(cells),
         {k1}},
        {"<!--> before the table", "<!-->" + page(cells), {k1}},
        {"CR LF, a windows-1252 reference and a named one in cells",
         page("<tr><td>K\r\n1<td>x<td>甲<td>x<td>x<td>&#x80;<td>&lpar;<td>乙"),
         {{"K\n1", "始发车", "甲", "乙", "€", "("}}},
        {"text and a cell outside the row are moved before the table",
         "<table>" + kHeading + "<tr>stray" + cells + "</table>",
         {k1}},
        {"td of svg is no cell",
         page("<tr><td>K1<td><svg><td>s</td></svg><td>甲<td>x<td>x<td>1<td>2<td>乙<td>y"),
         {k1}},
        {"template inside a row",
         page("<tr><td>K1<template><td>t</template><td>x<td>甲<td>x<td>x<td>1<td>2<td>乙"),
         {k1}},
        {"control characters and noncharacters kept as browsers keep them",
         page("<tr><td>K\x01\u00851<td>x<td>甲<td>x<td>x<td>\uFDD0<td>\U0001FFFE\x7F<td>乙"),
         {{"K\x01\u00851", "始发车", "甲", "乙", "\uFDD0", "\U0001FFFE\x7F"}}},
        // Their stand-ins while parsing come from the last private-use plane; a page already holding one keeps it
        // and gets U+FFFD for its control characters instead.
        {"a private-use character of the last plane",
         page("<tr><td>K\U00100001<td>x<td>甲<td>x<td>x<td>\x01<td>2<td>乙"),
         {{"K\U00100001", "始发车", "甲", "乙", "\uFFFD", "2"}}},
        // Ostrel runs no scripts, so like any browser with scripting off it reads noscript's contents as markup.
        {"table in noscript", "<noscript><table><tr><td>请启用脚本</table></noscript>" + page(cells), {}},
    };
    for (const auto& c : cases) {
        const ParseResult result = parse_schedule_page(c.html, "甲");
        ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << c.name << ": " << result.error;
        EXPECT_EQ(result.records, c.records) << c.name;
    }
}

TEST(Parser, AByteOrderMarkAtACellsEdgeIsTrimmedBeforeClassing)
{
    const ParseResult result =
        parse_schedule_page(page(train("\uFEFFK1", "\uFEFF甲", "乙\uFEFF") + train("K2", "丙", "&#xFEFF;甲")), "甲");
    ASSERT_EQ(result.outcome, ParseOutcome::Parsed) << result.error;
    const std::vector<TrainRecord> expected = {{"K1", "始发车", "甲", "乙", "08:00", "08:05"},
                                               {"K2", "终到车", "丙", "甲", "08:00", "08:05"}};
    EXPECT_EQ(result.records, expected);
}

TEST(Parser, NestedCellsShareTheirTextUntilItOutgrowsThePage)
{
    // Each level's first cell holds every deeper level, so each record repeats the text of all below it.
    const auto nested = [](int levels, const std::string& text) {
        std::string html = "<table>" + kHeading;
        for (int i = 0; i < levels; ++i)
            html += "<tr><td>" + text + "<table>";
        for (int i = 0; i < levels; ++i)
            html += "</table><td>x<td>甲<td>x<td>x<td>1<td>2<td>乙</tr>";
        return html + "</table>";
    };
    const ParseResult moderate = parse_schedule_page(nested(3, "K"), "甲");
    ASSERT_EQ(moderate.outcome, ParseOutcome::Parsed) << moderate.error;
    ASSERT_EQ(moderate.records.size(), 3u);
    EXPECT_EQ(moderate.records[2].train_no, "K");
    EXPECT_TRUE(moderate.records[0].train_no.starts_with("KKK")) << moderate.records[0].train_no;

    // 40 levels of 1 MB each would give records of 800 MB from a page of 1 MB.
    const ParseResult repeated = parse_schedule_page(nested(40, std::string(25000, 'K')), "甲");
    EXPECT_EQ(repeated.outcome, ParseOutcome::Failed);
    EXPECT_TRUE(repeated.records.empty());
}

TEST(Parser, TreeBudgetRefusesPastEitherLimit)
{
    const std::string html = page(repeat(train("G1", "甲", "乙"), 2000));
    EXPECT_NE(ostrel::PageTree::build(html).document(), nullptr);

    const ostrel::PageTree small_memory = ostrel::PageTree::build(html, {.memory_bytes = 1 << 20});
    EXPECT_EQ(small_memory.document(), nullptr);
    EXPECT_NE(small_memory.refusal().find("memory"), std::string::npos) << small_memory.refusal();

    const ostrel::PageTree no_time = ostrel::PageTree::build(html, {.cpu_time = std::chrono::nanoseconds(0)});
    EXPECT_EQ(no_time.document(), nullptr);
    EXPECT_NE(no_time.refusal().find("time"), std::string::npos) << no_time.refusal();
}

TEST(Parser, RefusesAPageTooLongForTheParsersLength)
{
    // Reserved, never touched: the length check must come before anything reads the text.
    const ostrel::testing::ReservedMemory memory(static_cast<std::size_t>(INT_MAX) + 2);
    ASSERT_NE(memory.data(), nullptr);
    const ParseResult result = parse_schedule_page(std::string_view(memory.data(), memory.size()), "甲");
    EXPECT_EQ(result.outcome, ParseOutcome::Failed);
}
