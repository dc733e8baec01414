// SPDX-License-Identifier: MIT
// The duplicate report checked against a plain reading of its rules, on records drawn from a small vocabulary so
// that routes and train numbers collide often. Texts may hold ASCII commas, which cut the report's sort key.

#include "duplicates/duplicate_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ostrel::TrainRecord;
using Route = std::tuple<const std::string&, const std::string&, const std::string&, const std::string&>;

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "duplicates_fuzzer: %s\n", what);
    std::abort();
}

// std::string compares as unsigned char: code-point order on UTF-8.
Route route_of(const TrainRecord& r)
{
    return std::tie(r.start_station, r.end_station, r.pass_arrival_time, r.pass_departure_time);
}

std::vector<TrainRecord> expected_duplicates(const std::vector<TrainRecord>& data)
{
    std::vector<TrainRecord> marked;
    for (std::size_t i = 0; i < data.size(); ++i) {
        for (std::size_t j = 0; j < data.size(); ++j) {
            if (i != j && route_of(data[i]) == route_of(data[j])) {
                marked.push_back(data[i]);
                break;
            }
        }
    }
    return marked;
}

std::string second_field(const std::string& message)
{
    const std::size_t first = message.find(',');
    if (first == std::string::npos)
        return {};
    const std::size_t second = message.find(',', first + 1);
    return message.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Groups visited in ascending route order, numbers named in list order, each set of numbers reported once,
// then a stable sort by the second comma-separated field.
std::vector<std::string> expected_report(const std::vector<TrainRecord>& duplicates)
{
    std::map<std::tuple<std::string, std::string, std::string, std::string>, std::vector<std::string>> groups;
    for (const TrainRecord& record : duplicates) {
        std::vector<std::string>& numbers = groups[route_of(record)];
        if (std::find(numbers.begin(), numbers.end(), record.train_no) == numbers.end())
            numbers.push_back(record.train_no);
    }
    std::vector<std::string> messages;
    std::set<std::set<std::string>> checked_routes;
    for (const auto& [route, numbers] : groups) {
        if (!checked_routes.insert(std::set<std::string>(numbers.begin(), numbers.end())).second)
            continue;
        std::string message = "经检测，【";
        for (std::size_t i = 0; i < numbers.size(); ++i)
            message += (i > 0 ? "】,【" : "") + numbers[i];
        messages.push_back(message + "】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n");
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const std::string& a, const std::string& b) { return second_field(a) < second_field(b); });
    return messages;
}

// Every row of a shared route belongs to exactly one group, whose message names exactly that row's route's numbers.
void check_groups(const std::vector<TrainRecord>& data, const std::vector<TrainRecord>& duplicates,
                  const std::vector<std::string>& report)
{
    const std::vector<ostrel::DuplicateGroup> groups = ostrel::duplicate_groups(data);
    require(groups.size() == report.size(), "groups and report differ in number");
    std::vector<int> seen(data.size(), 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        require(groups[g].message == report[g], "a group's message differs from the report");
        require(std::is_sorted(groups[g].rows.begin(), groups[g].rows.end()), "a group's rows are not ascending");
        for (const std::size_t row : groups[g].rows) {
            require(row < data.size(), "a group names a row that does not exist");
            ++seen[row];
            require(groups[g].message.find("【" + data[row].train_no + "】") != std::string::npos,
                    "a group holds a row its message does not name");
        }
    }
    std::size_t grouped = 0;
    for (std::size_t row = 0; row < data.size(); ++row) {
        require(seen[row] <= 1, "a row is in two groups");
        grouped += std::size_t(seen[row]);
    }
    require(grouped == duplicates.size(), "grouped rows are not the duplicate rows");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::string> words(input.ConsumeIntegralInRange<std::size_t>(1, 6));
    for (std::string& word : words)
        word = input.ConsumeRandomLengthString(12);
    const auto pick = [&] { return words[input.ConsumeIntegralInRange<std::size_t>(0, words.size() - 1)]; };
    const std::string types[] = {"始发车", "终到车", "过路车"};

    std::vector<TrainRecord> records;
    while (input.remaining_bytes() > 0 && records.size() < 64) {
        TrainRecord& r = records.emplace_back();
        r.train_no = pick();
        r.train_type = types[input.ConsumeIntegralInRange(0, 2)];
        r.start_station = pick();
        r.end_station = pick();
        r.pass_arrival_time = pick();
        r.pass_departure_time = pick();
    }

    const std::vector<TrainRecord> duplicates = ostrel::find_duplicate_records(records);
    require(duplicates == expected_duplicates(records), "duplicate rows differ from the reference");
    const std::vector<std::string> report = ostrel::duplicate_report(duplicates);
    require(report == expected_report(duplicates), "report differs from the reference");
    check_groups(records, duplicates, report);
    return 0;
}
