// SPDX-License-Identifier: MIT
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
        {"\uFEFFa\uFEFF", "\uFEFFa\uFEFF"},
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
    const std::string nested_300 = repeat("<div>", 300);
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
        // Past libxml2's nesting limit the rest of the page would be dropped quietly.
        {"million divs before the table", page(good, repeat("<div>", 1000000))},
        {"million b around the table", repeat("<b>", 1000000) + page(good)},
        {"table after 300 nested divs", page(good, nested_300)},
        {"rows after a cell nested past the limit",
         page(good + row({"G3", "b", "甲", "d", "e", "1", "2", "乙", nested_300}) + good)},
        {"NUL byte at the start", std::string(1, '\0') + page(good)},
        {"NUL byte where a cell begins",
         page(good + row({"G3", "b", "甲", "d", "e", "1", "2", "乙", std::string(1, '\0') + "x"}) + good)},
        {"not UTF-8", page(good + train("G\xFF", "甲", "乙"))},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse_schedule_page(c.html, "甲");
        EXPECT_EQ(result.outcome, ParseOutcome::Failed) << c.name;
        EXPECT_TRUE(result.records.empty()) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

TEST(Parser, ModerateNestingAndNulInsideTextStillParse)
{
    const std::string good = train("G1", "甲", "乙") + train("G2", "甲", "乙") + train("G3", "甲", "乙");
    const struct {
        const char* name;
        std::string html;
        std::vector<std::string> numbers;
    } cases[] = {
        {"200 divs before the table", page(good, repeat("<div>", 200)), {"G1", "G2", "G3"}},
        // libxml2 reads the NUL as a blank; the row stays whole and no later row is lost.
        {"NUL inside a number",
         page(train("G1", "甲", "乙") + train(std::string("G") + '\0' + "2", "甲", "乙") + train("G3", "甲", "乙")),
         {"G1", "G 2", "G3"}},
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

TEST(Parser, RefusesAPageTooLongForTheParsersLength)
{
    // Reserved, never touched: the length check must come before anything reads the text.
    const ostrel::testing::ReservedMemory memory(static_cast<std::size_t>(INT_MAX) + 2);
    ASSERT_NE(memory.data(), nullptr);
    const ParseResult result = parse_schedule_page(std::string_view(memory.data(), memory.size()), "甲");
    EXPECT_EQ(result.outcome, ParseOutcome::Failed);
}
