// SPDX-License-Identifier: MIT
#include "duplicates/duplicate_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using ostrel::DuplicateGroup;
using ostrel::DuplicateMark;
using ostrel::TrainRecord;

namespace {

// A passing train; only the number and start station vary unless a case says otherwise.
TrainRecord row(const char* train_no, const char* start, const char* type = "过路车")
{
    return {train_no, type, start, "终点", "08:00", "08:05"};
}

std::string message(const std::string& joined_numbers)
{
    return "经检测，【" + joined_numbers + "】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n";
}

std::string joined(const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& m : messages)
        text += m;
    return text;
}

} // namespace

namespace ostrel {
void PrintTo(const DuplicateGroup& group, std::ostream* os)
{
    *os << "rows {";
    for (const std::size_t row : group.rows)
        *os << ' ' << row;
    *os << " } " << group.message;
}
void PrintTo(const DuplicateMark& mark, std::ostream* os)
{
    *os << "group " << mark.group << ' ' << mark.note;
}
} // namespace ostrel

TEST(DuplicateReport, WritesOneSortedMessagePerSetOfNumbers)
{
    struct Case {
        const char* name;
        std::vector<TrainRecord> data;
        std::string expected;
    };
    const Case cases[] = {
        {"no shared route", {row("K1", "A"), row("K2", "B")}, ""},
        {"two", {row("K1", "A"), row("K2", "A")}, message("K1】,【K2")},
        {"three", {row("K1", "A"), row("K2", "A"), row("K3", "A")}, message("K1】,【K2】,【K3")},
        // Visited in key order (A before B), so the names come from the A route, not from the page's first rows.
        {"same pair on two routes reported once",
         {row("K2", "B"), row("K1", "B"), row("K1", "A"), row("K2", "A")},
         message("K1】,【K2")},
        {"repeated row beside another number", {row("K1", "A"), row("K1", "A"), row("K2", "A")}, message("K1】,【K2")},
        {"type plays no part", {row("K1", "A", "始发车"), row("K2", "A", "过路车")}, message("K1】,【K2")},
        {"route differs in one time only", {row("K1", "A"), {"K2", "过路车", "A", "终点", "08:00", "08:06"}}, ""},
        // A is visited first, yet K2 sorts before T6.
        {"sorted on the second number",
         {row("T5", "A"), row("T6", "A"), row("K1", "B"), row("K2", "B")},
         message("K1】,【K2") + message("T5】,【T6")},
        {"single number leads",
         {row("A1", "A"), row("A2", "A"), row("K9", "B"), row("K9", "B")},
         message("K9") + message("A1】,【A2")},
        {"page order, not sorted order", {row("T2", "A"), row("K9", "A"), row("G1", "A")}, message("T2】,【K9】,【G1")},
        // The key stops at the second comma, so both read "【K2】" and the visit order stands:
        // U+FF21 precedes U+1F684 by code point, though not in UTF-16. The 🚄 rows come first in the page so list order
        // cannot pass for key order.
        {"visit order by code point decides a tie",
         {row("X1", "🚄"), row("K2", "🚄"), row("Z1", "🚄"), row("Y1", "Ａ"), row("K2", "Ａ"), row("Z2", "Ａ")},
         message("Y1】,【K2】,【Z2") + message("X1】,【K2】,【Z1")},
    };
    for (const Case& c : cases) {
        const std::vector<TrainRecord> duplicates = ostrel::find_duplicate_records(c.data);
        EXPECT_EQ(joined(ostrel::duplicate_report(duplicates)), c.expected) << c.name;

        std::vector<std::string> group_messages;
        for (const DuplicateGroup& group : ostrel::duplicate_groups(c.data))
            group_messages.push_back(group.message);
        EXPECT_EQ(joined(group_messages), c.expected) << c.name;

        // As the information box and the text file hold it, with the number of messages.
        std::size_t count = 99;
        EXPECT_EQ(ostrel::duplicate_report_text(c.data, &count).toStdString(), c.expected) << c.name;
        EXPECT_EQ(count, group_messages.size()) << c.name;
    }
}

TEST(DuplicateReport, FindsEveryRowOfASharedRouteInListOrder)
{
    const std::vector<TrainRecord> data = {row("K1", "A"), row("K2", "B"), row("K3", "A", "始发车"), row("K4", "C"),
                                           row("K5", "B")};
    const std::vector<TrainRecord> expected = {data[0], data[1], data[2], data[4]};
    EXPECT_EQ(ostrel::find_duplicate_records(data), expected);
}

TEST(DuplicateReport, GroupsMapRowsToTheirMessage)
{
    // The B route repeats the A route's pair, so its rows join that message.
    const std::vector<TrainRecord> data = {row("K2", "B"), row("K9", "C"), row("K1", "A"), row("K2", "A"),
                                           row("K1", "B"), row("G7", "D"), row("G7", "D"), row("K8", "E")};
    const std::vector<DuplicateGroup> expected = {
        {{5, 6}, message("G7")},
        {{0, 2, 3, 4}, message("K1】,【K2")},
    };
    EXPECT_EQ(ostrel::duplicate_groups(data), expected);
}

TEST(DuplicateReport, MarksEachGroupRowWithItsPlaceInTheReportAndTheOtherNumbers)
{
    using Marks = std::vector<std::optional<DuplicateMark>>;
    const auto mark = [](std::size_t group, const std::string& others) {
        return std::optional<DuplicateMark>({group, "与" + others + "的始发站、终到站、到点和开点都相同"});
    };
    const std::optional<DuplicateMark> none;
    // Numbers long enough that a note lists two of four, or none of one.
    std::vector<TrainRecord> long_numbers;
    for (const char tail : {'1', '2', '3', '4'})
        long_numbers.push_back(row((std::string(39, 'X') + tail).c_str(), "A"));
    const std::string x = std::string(39, 'X');
    struct Case {
        const char* name;
        std::vector<TrainRecord> data;
        Marks expected;
    };
    const Case cases[] = {
        {"no group", {row("K1", "A"), row("K2", "B")}, {none, none}},
        // Route A is visited first but reported second (its key is "【T6】"); the others go in code-point order.
        {"report place and code-point order",
         {row("T5", "A"), row("T6", "A"), row("Z1", "C"), row("G3", "A"), row("C2", "B"), row("G20", "A"),
          row("C1", "B")},
         {mark(1, "G20、G3、T6"), mark(1, "G20、G3、T5"), none, mark(1, "G20、T5、T6"), mark(0, "C1"),
          mark(1, "G3、T5、T6"), mark(0, "C2")}},
        {"same pair on two routes",
         {row("K2", "B"), row("K1", "A"), row("K2", "A"), row("K1", "B")},
         {mark(0, "K1"), mark(0, "K2"), mark(0, "K1"), mark(0, "K2")}},
        {"repeated number beside another",
         {row("G1", "A"), row("G1", "A"), row("G2", "A")},
         {mark(0, "G2"), mark(0, "G2"), mark(0, "G1")}},
        {"one number only", {row("K9", "A"), row("K9", "A")}, {mark(0, "同车次其他行"), mark(0, "同车次其他行")}},
        {"long numbers counted beyond a few",
         long_numbers,
         {mark(0, x + "2、" + x + "3等3个车次"), mark(0, x + "1、" + x + "3等3个车次"),
          mark(0, x + "1、" + x + "2等3个车次"), mark(0, x + "1、" + x + "2等3个车次")}},
        {"one number too long to list",
         {row(std::string(400, 'Y').c_str(), "A"), row("K1", "A")},
         {mark(0, "K1"), mark(0, "另外1个车次")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ostrel::duplicate_marks(c.data), c.expected) << c.name;
}
