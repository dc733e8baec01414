// SPDX-License-Identifier: MIT
#include "network/network_table.h"

#include "archive/archive.h"
#include "network/train_matching.h"

namespace ostrel {

namespace {

std::string minute_text(const QDateTime& utc)
{
    return utc.isValid() ? local_minute(utc).toStdString() : std::string();
}

void add_sweep(const char* side, const SweepSummary& sweep, std::vector<TextRow>& rows)
{
    rows.push_back({std::string(side) + "扫描", sweep.name.toStdString()});
    rows.push_back({std::string(side) + "开始", minute_text(sweep.started_at)});
    rows.push_back({std::string(side) + "完成", minute_text(sweep.finished_at)});
    rows.push_back({std::string(side) + "车站数", std::to_string(sweep.stations)});
}

const std::vector<TextRow>& rules()
{
    static const std::vector<TextRow> rows = {
        {"每车次一行", "两轮中车次相同（或改号前后为同一列车）的，无论变化几项，只列一行，类别依次以“、”相连"},
        {"改号", "两轮车次不同而始发站、终到站相同，后一轮停靠前一轮至少三分之二的车站（以较长的一轮计），且共同车站的"
                 "到点、开点都相差不超过" +
                     std::to_string(kRenumberedShiftMinutes) + "分钟"},
        {"车次相同", "车次相同的先按同一列车比较，但两轮既无共同车站、首站时刻也不同的，排在按改号配对之后；"
                     "网页写作“K1/K4”的是K1与K4两个车次"},
        {"部分改号", "同一列车途中改用另一车次（仅部分车站车次不同）也按同一列车比较，变化列出改号的区段"},
        {"改始发终到", "车站页面所列的始发站或终到站不同；超出两轮共同车站、在改变的一端多出或少了的车站也归此类"},
        {"改停站", "其余两轮中只有一轮停靠的车站：增停、取消"},
        {"未能排入经路的车站",
         "是否停靠以车站网页为准：两轮都停靠的按两轮网页的时刻比较，只有一轮停靠的算增停、"
         "取消；始发站或终到站改变时另在变化中列出（未能排入经路：…），因无法判断是否在改变的一端"},
        {"改点", "共同车站的到点或开点不同：第一个共同车站的变化，及各站变化的范围（未变的记0）；跨午夜按较短的方向计"},
        {"车站数", "该车次有变化的车站数"},
        {"比较的范围", "只比较两轮都读取成功的车站；其余车站不计入任何车次"},
    };
    return rows;
}

} // namespace

const TextRow& network_headings()
{
    static const TextRow headings = {"类别",     "车次",     "原车次", "始发站", "终到站",
                                     "原始发站", "原终到站", "变化",   "车站数"};
    return headings;
}

TextRow network_row(const TrainDifference& difference)
{
    return {difference.changes.text(),      difference.train_no,    difference.earlier_train_no,
            difference.start_station,       difference.end_station, difference.earlier_start_station,
            difference.earlier_end_station, difference.details,     std::to_string(difference.stations.size())};
}

TextRow station_tally_headings()
{
    TextRow headings = {"站名"};
    for (std::size_t change = 0; change < kNetworkChangeCount; ++change)
        headings.emplace_back(network_change_name(static_cast<NetworkChange>(change)));
    headings.emplace_back("不变");
    return headings;
}

TextRow station_tally_row(const StationTally& station)
{
    TextRow row = {station.station};
    for (const std::size_t count : station.changed)
        row.push_back(std::to_string(count));
    row.push_back(std::to_string(station.unchanged));
    return row;
}

TextRow notes_headings()
{
    return {"项目", "内容"};
}

std::vector<TextRow> notes_rows(const NetworkReport& report)
{
    std::vector<TextRow> rows;
    add_sweep("前一轮", report.earlier, rows);
    add_sweep("后一轮", report.later, rows);
    rows.push_back({"比较的车站数", std::to_string(report.coverage.compared.size())});
    rows.push_back({"未比较的车站数", std::to_string(report.coverage.left_out.size())});
    for (const LeftOutStation& station : report.coverage.left_out)
        rows.push_back({"未比较：" + station.station, station.reason});
    rows.insert(rows.end(), rules().begin(), rules().end());
    return rows;
}

std::uint32_t network_change_fill(NetworkChange change)
{
    // Green, red, violet, amber, teal and blue, as the window's tints.
    static constexpr std::uint32_t fills[kNetworkChangeCount] = {0xC6EFCE, 0xFFC7CE, 0xE1D0F5,
                                                                 0xFFE08A, 0xB7E4E0, 0xBDD7EE};
    return fills[static_cast<std::size_t>(change)];
}

} // namespace ostrel
