// SPDX-License-Identifier: MIT
#include "profile/profile_figures.h"

namespace ostrel {

namespace {

// Hours and minutes of a day: 0 to 59.
std::string two_digits(int value)
{
    // Holds for 0 to 99: 5 gives "05", 42 gives "42".
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::string joined(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : "、") + name;
    return list;
}

std::string timed_text(const TimedTrain& train)
{
    return train.train_no + " " + clock_text(train.minute);
}

std::string class_ends_text(const ClassEnds& ends)
{
    // find_class_ends sets first and last from the same trains, so one check covers both; a class
    // with a single train shows it twice.
    if (!ends.first)
        return "无";
    return "首班 " + timed_text(*ends.first) + "，末班 " + timed_text(*ends.last);
}

std::string busiest_text(const StationProfile& profile)
{
    if (!profile.busiest_hour)
        return "无";
    const int hour = *profile.busiest_hour;
    // Hour 8 gives 08:00–08:59, the last minute that still counts in the hour.
    return hour_text(hour) + "（" + clock_text(hour * 60) + "–" + clock_text(hour * 60 + 59) + "），" +
           std::to_string(profile.busiest_trains.size()) + "趟：" + joined(profile.busiest_trains);
}

std::string gap_text(const StationProfile& profile)
{
    if (!profile.longest_gap)
        return "无";
    const TrainGap& gap = *profile.longest_gap;
    return duration_text(gap.minutes) + "，" + timed_text(gap.from) + " → " + timed_text(gap.to) +
           (gap.across_midnight ? "（跨午夜）" : "");
}

} // namespace

std::string clock_text(int minute)
{
    // 365 splits into 6 and 5, so "06:05"; the minute is meant to lie within the day, 0 to 1439.
    return two_digits(minute / 60) + ":" + two_digits(minute % 60);
}

std::string hour_text(int hour)
{
    return two_digits(hour) + "时";
}

std::string duration_text(int minutes)
{
    // 205 leaves 25 after 3 full hours, "3小时25分"; exactly 120 gives "2小时0分", and below 60 the
    // hours are left out.
    const std::string rest = std::to_string(minutes % 60) + "分";
    return minutes >= 60 ? std::to_string(minutes / 60) + "小时" + rest : rest;
}

std::vector<ProfileFigure> profile_figures(const StationProfile& profile)
{
    std::vector<ProfileFigure> figures;
    // A class without trains still gets its line, reading 无, whereas the untimed line below
    // appears only when there are such trains.
    for (std::size_t index = 0; index < kTrainClassCount; ++index)
        figures.push_back(
            {std::string(train_class_name(static_cast<TrainClass>(index))), class_ends_text(profile.ends[index])});
    figures.push_back({"最繁忙", busiest_text(profile)});
    figures.push_back({"最长间隔", gap_text(profile)});
    if (!profile.untimed.empty())
        figures.push_back(
            {"无时刻", std::to_string(profile.untimed.size()) + "趟，不计入各时段：" + joined(profile.untimed)});
    return figures;
}

} // namespace ostrel
