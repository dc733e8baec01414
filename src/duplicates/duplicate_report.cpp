// SPDX-License-Identifier: MIT
#include "duplicates/duplicate_report.h"

#include "model/qt_text.h"
#include "model/text_order.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

namespace {

using RouteKey = std::array<std::string_view, 4>;

RouteKey route_key(const TrainRecord& record)
{
    return {record.start_station, record.end_station, record.pass_arrival_time, record.pass_departure_time};
}

struct RouteHash {
    std::size_t operator()(const RouteKey& key) const
    {
        std::size_t seed = 0;
        for (const std::string_view part : key)
            seed ^= std::hash<std::string_view>{}(part) + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

bool route_less(const RouteKey& a, const RouteKey& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (const int c = compare_code_points(a[i], b[i]); c != 0)
            return c < 0;
    }
    return false;
}

// Indexes of the rows whose route key another row holds too, in list order. Counting in a hash table takes one
// pass; only these few rows then need sorting.
std::vector<std::size_t> shared_rows(const std::vector<TrainRecord>& data)
{
    std::unordered_map<RouteKey, std::size_t, RouteHash> rows_per_route;
    rows_per_route.reserve(data.size());
    for (const TrainRecord& record : data)
        ++rows_per_route[route_key(record)];
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < data.size(); ++row) {
        if (rows_per_route.find(route_key(data[row]))->second > 1)
            rows.push_back(row);
    }
    return rows;
}

// Row indexes of every route key held by two or more rows, in ascending key order; rows keep list
// order within a route. Sorting indexes keeps the cost at n log n and copies no text.
std::vector<std::vector<std::size_t>> shared_routes(const std::vector<TrainRecord>& data)
{
    std::vector<std::size_t> order = shared_rows(data);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return route_less(route_key(data[a]), route_key(data[b])); });

    std::vector<std::vector<std::size_t>> routes;
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && route_key(data[order[last]]) == route_key(data[order[first]]))
            ++last;
        if (last - first > 1)
            routes.emplace_back(order.begin() + first, order.begin() + last);
        first = last;
    }
    return routes;
}

// Distinct train numbers of a route in the order its rows list them.
std::vector<std::string_view> distinct_numbers(const std::vector<TrainRecord>& data,
                                               const std::vector<std::size_t>& rows)
{
    std::vector<std::string_view> numbers;
    std::unordered_set<std::string_view> seen;
    for (const std::size_t row : rows) {
        if (seen.insert(data[row].train_no).second)
            numbers.push_back(data[row].train_no);
    }
    return numbers;
}

std::string message_for(const std::vector<std::string_view>& numbers)
{
    std::string message = "经检测，【";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            message += "】,【";
        message += numbers[i];
    }
    message += "】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n";
    return message;
}

// Messages in the order the routes were visited, before sorting.
std::vector<DuplicateGroup> unsorted_groups(const std::vector<TrainRecord>& data)
{
    std::vector<DuplicateGroup> groups;
    // Each reported set of numbers, kept sorted so that the order the rows list them in does not matter.
    std::map<std::vector<std::string_view>, std::size_t> checked_routes;
    for (const std::vector<std::size_t>& rows : shared_routes(data)) {
        std::vector<std::string_view> numbers = distinct_numbers(data, rows);
        std::vector<std::string_view> number_set = numbers;
        std::sort(number_set.begin(), number_set.end());
        const auto [found, added] = checked_routes.try_emplace(std::move(number_set), groups.size());
        if (added)
            groups.push_back({{}, message_for(numbers)});
        std::vector<std::size_t>& group_rows = groups[found->second].rows;
        group_rows.insert(group_rows.end(), rows.begin(), rows.end());
    }
    for (DuplicateGroup& group : groups)
        std::sort(group.rows.begin(), group.rows.end());
    return groups;
}

// The text between the first and second ASCII comma, or to the end without a second. A message naming
// one train number has no ASCII comma; it gets the empty key and so leads the report.
std::string_view sort_key(std::string_view message)
{
    const std::size_t comma = message.find(',');
    if (comma == std::string_view::npos)
        return {};
    const std::string_view rest = message.substr(comma + 1);
    return rest.substr(0, rest.find(','));
}

// A note names a dozen or so numbers, then counts the rest: a longer list helps no one, and a station whose trains
// all share one route would otherwise write a long note on every row.
constexpr std::size_t kMaxListedBytes = 100;

// Walks the group's numbers only as far as the note lists them: a group may hold every train of a station.
std::string note_for(const std::vector<std::string_view>& group_numbers, std::string_view own_number)
{
    const std::string_view same = "的始发站、终到站、到点和开点都相同";
    // The group's numbers are distinct and hold the row's own.
    const std::size_t others = group_numbers.size() - 1;
    if (others == 0)
        return "与同车次其他行" + std::string(same);
    std::string listed;
    std::size_t named = 0;
    for (const std::string_view number : group_numbers) {
        if (number == own_number)
            continue;
        const std::size_t added = (named > 0 ? std::string_view("、").size() : 0) + number.size();
        if (listed.size() + added > kMaxListedBytes)
            break;
        if (named++ > 0)
            listed += "、";
        listed += number;
    }
    if (named == 0)
        listed = "另外" + std::to_string(others) + "个车次";
    else if (named < others)
        listed += "等" + std::to_string(others) + "个车次";
    return "与" + listed + std::string(same);
}

void sort_report(std::vector<DuplicateGroup>& groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        return code_point_less(sort_key(a.message), sort_key(b.message));
    });
}

} // namespace

std::vector<TrainRecord> find_duplicate_records(const std::vector<TrainRecord>& data)
{
    std::vector<TrainRecord> records;
    for (const std::size_t row : shared_rows(data))
        records.push_back(data[row]);
    return records;
}

std::vector<std::string> duplicate_report(const std::vector<TrainRecord>& duplicate_records)
{
    std::vector<std::string> messages;
    for (DuplicateGroup& group : duplicate_groups(duplicate_records))
        messages.push_back(std::move(group.message));
    return messages;
}

std::vector<DuplicateGroup> duplicate_groups(const std::vector<TrainRecord>& data)
{
    std::vector<DuplicateGroup> groups = unsorted_groups(data);
    sort_report(groups);
    return groups;
}

std::vector<std::optional<DuplicateMark>> duplicate_marks(const std::vector<TrainRecord>& data)
{
    return duplicate_marks(data, duplicate_groups(data));
}

std::vector<std::optional<DuplicateMark>> duplicate_marks(const std::vector<TrainRecord>& data,
                                                          const std::vector<DuplicateGroup>& groups)
{
    std::vector<std::optional<DuplicateMark>> marks(data.size());
    for (std::size_t group = 0; group < groups.size(); ++group) {
        std::vector<std::string_view> numbers = distinct_numbers(data, groups[group].rows);
        std::sort(numbers.begin(), numbers.end(),
                  [](std::string_view a, std::string_view b) { return code_point_less(a, b); });
        for (const std::size_t row : groups[group].rows)
            marks[row] = DuplicateMark{group, note_for(numbers, data[row].train_no)};
    }
    return marks;
}

QString duplicate_report_text(const std::vector<TrainRecord>& records, std::size_t* message_count)
{
    const std::vector<DuplicateGroup> groups = duplicate_groups(records);
    if (message_count)
        *message_count = groups.size();
    return duplicate_report_text(groups);
}

QString duplicate_report_text(const std::vector<DuplicateGroup>& groups)
{
    QString text;
    for (const DuplicateGroup& group : groups)
        text += qt_text(group.message);
    return text;
}

} // namespace ostrel
