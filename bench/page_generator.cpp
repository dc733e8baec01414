// SPDX-License-Identifier: MIT
#include "page_generator.h"

#include "random.h"

#include <QString>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel::bench {

namespace {

// Writes station timetable pages as HTML in UTF-8 or GBK. generate_page invents its trains:
// make_trains gets groups with a shared route from TrainMaker, fills up with single trains and
// shuffles the list. station_page takes rows the caller already has. Both go through page_of,
// which puts head, rows and tail together as UTF-8 text and converts the whole page once at the
// end, so both kinds of page have the same markup.
constexpr std::array<std::string_view, 40> kStations = {
    "北京西", "北京南", "上海虹桥", "广州南", "深圳北", "杭州东", "南京南",   "长沙南", "郑州东", "西安北",
    "成都东", "重庆北", "昆明南",   "贵阳北", "南宁东", "福州南", "厦门北",   "合肥南", "南昌西", "济南西",
    "天津西", "太原南", "石家庄",   "兰州西", "宜昌东", "襄阳东", "十堰东",   "恩施",   "信阳东", "九江",
    "孝感北", "黄石北", "麻城北",   "荆州",   "岳阳东", "赣州西", "哈尔滨西", "沈阳北", "青岛北", "乌鲁木齐",
};

struct Kind {
    std::string_view prefix;
    std::string_view name;
    int numbers; // how many train numbers the kind spans
};
constexpr std::array<Kind, 7> kKinds = {{
    {"G", "高速", 9000},
    {"D", "动车", 9000},
    {"C", "城际", 9000},
    {"Z", "直达特快", 400},
    {"T", "特快", 400},
    {"K", "快速", 1800},
    {"", "普快", 8000},
}};

// The views point at constants, so a copy of a train needs no storage of its own for them.
// start_minute may be below 0 and end_minute above 1440, which keeps their difference the true
// length of the run.
struct Train {
    std::string number;
    std::string_view kind;
    std::string_view from;
    std::string_view to;
    std::string arrival;
    std::string departure;
    int start_minute = 0;
    int end_minute = 0;
};

// In C++ the remainder of a negative number is negative, hence the added day: -30 becomes 1410 and
// prints as 23:30, and 1470 becomes 30 and prints as 00:30.
std::string clock_text(int minute)
{
    minute = ((minute % 1440) + 1440) % 1440;
    char text[6];
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
    return text;
}

// Remembers the numbers and route keys it has used, so one maker has to serve a whole page for
// them to stay unique there.
class TrainMaker {
public:
    explicit TrainMaker(std::uint64_t seed) : random_(seed) {}

    // size trains sharing one route key under consecutive numbers of one kind.
    std::vector<Train> group(int size)
    {
        // Drawn once and copied into each train of the group, so that they differ only in number.
        Train route = unique_route();
        // A kind whose numbers run out is passed over by drawing again.
        const Kind* kind = nullptr;
        int base = 0;
        do {
            kind = &kKinds[static_cast<std::size_t>(random_.below(static_cast<int>(kKinds.size())))];
            // Keeps the whole group within the kind: with 400 numbers and a size of 3 the base is
            // at most 397 and the last number 399.
            base = 1 + random_.below(kind->numbers - size);
        } while (!numbers_free(*kind, base, size));
        std::vector<Train> trains;
        for (int i = 0; i < size; ++i) {
            Train train = route;
            train.number = std::string(kind->prefix) + std::to_string(base + i);
            train.kind = kind->name;
            numbers_.insert(train.number);
            trains.push_back(std::move(train));
        }
        return trains;
    }

    // Lets make_trains draw group sizes and page order from the same stream, so that one seed
    // settles the whole page.
    Random& random() { return random_; }

private:
    // The full run of numbers is checked before group() claims the first, so a group is never left
    // half numbered.
    bool numbers_free(const Kind& kind, int base, int size) const
    {
        for (int i = 0; i < size; ++i) {
            if (numbers_.count(std::string(kind.prefix) + std::to_string(base + i)))
                return false;
        }
        return true;
    }

    // Draws until the station differs from the given one, which keeps a train from starting and
    // ending at the same place.
    std::string_view other_station(std::string_view not_this)
    {
        std::string_view station;
        do
            station = kStations[static_cast<std::size_t>(random_.below(static_cast<int>(kStations.size())))];
        while (station == not_this);
        return station;
    }

    // A route key no earlier train has, so that only the groups made on purpose share one.
    Train unique_route()
    {
        // The key holds the ends and the two clock texts at this station. Trains that differ only
        // in their start or end minute count as the same route and are drawn again.
        for (;;) {
            Train train = random_route();
            std::string key =
                std::string(train.from) + '|' + std::string(train.to) + '|' + train.arrival + '|' + train.departure;
            if (routes_.insert(std::move(key)).second)
                return train;
        }
    }

    Train random_route()
    {
        Train train;
        // Of 100 draws, 15 make a train that starts at the page's station, 15 one that ends there,
        // and the rest have both an arrival and a departure.
        const int role = random_.below(100);
        const int minute = random_.below(1440);
        const int stop = 2 + random_.below(14);
        // The start lies 30 to 629 minutes before the call. A call at minute 20 with a draw of 60
        // starts at -70, 22:50 the day before.
        train.start_minute = minute - 30 - random_.below(600);
        train.end_minute = minute + stop + 30 + random_.below(600);
        if (role < 15) {
            train.from = kPageStation;
            train.to = other_station(kPageStation);
            train.arrival = "----";
            train.departure = clock_text(minute);
            // The call is the start itself, so the start time column has to show the same time as
            // the departure.
            train.start_minute = minute;
        } else if (role < 30) {
            train.from = other_station(kPageStation);
            train.to = kPageStation;
            train.arrival = clock_text(minute);
            train.departure = "----";
            train.end_minute = minute;
        } else {
            train.from = other_station(kPageStation);
            train.to = other_station(train.from);
            train.arrival = clock_text(minute);
            train.departure = clock_text(minute + stop);
        }
        return train;
    }

    Random random_;
    std::unordered_set<std::string> numbers_;
    std::unordered_set<std::string> routes_;
};

std::vector<Train> make_trains(const PageOptions& options)
{
    TrainMaker maker(options.seed);
    const int trains = std::max(options.trains, 0);
    // A share of 0.05 of 1000 trains makes 50 that have to share a route; the clamp keeps the
    // count between none and all.
    int shared = static_cast<int>(std::lround(trains * std::clamp(options.duplicate_share, 0.0, 1.0)));
    std::vector<Train> list;
    list.reserve(static_cast<std::size_t>(trains));
    while (shared >= 2) {
        // Sizes are chosen so that no single train is left over: 3 goes as one group, 4 as two
        // pairs, and from 5 on one group in five is a triple. Only a count that starts at 1 has no
        // partner, and that train is made as a single one below.
        const int size = (shared == 3 || (shared >= 5 && maker.random().below(5) == 0)) ? 3 : 2;
        for (Train& train : maker.group(size))
            list.push_back(std::move(train));
        shared -= size;
    }
    while (static_cast<int>(list.size()) < trains)
        list.push_back(maker.group(1).front());
    // Fisher-Yates with our own numbers: page order follows no column.
    for (std::size_t i = list.size(); i > 1; --i)
        std::swap(list[i - 1], list[static_cast<std::size_t>(maker.random().below(static_cast<int>(i)))]);
    return list;
}

// The address holds percent-encoded UTF-8 even on a GBK page, while the link text follows the
// page's encoding.
std::string station_link(std::string_view station)
{
    const QByteArray query = QUrl::toPercentEncoding(QString::fromUtf8(station.data(), std::ssize(station)));
    return "<a href=\"/search/station/?name=" + query.toStdString() + "\" target=\"_blank\">" + std::string(station) +
           "</a>";
}

// Hours are not cut at a day: 1830 minutes reads 30 hours and 30 minutes.
std::string duration_text(int minutes)
{
    return std::to_string(minutes / 60) + "小时" + std::to_string(minutes % 60) + "分";
}

// A template because it serves both the Train above and PageTrain, which have to keep the same
// field names. Kind and station may be strings or views.
template <typename Train> void append_row(std::string& html, const Train& train, std::size_t index)
{
    // Index 0 is the first row and so an odd one, counted from 1.
    html += index % 2 ? "<tr class=\"even\">\n" : "<tr class=\"odd\">\n";
    html += "  <td><a href=\"/search/train/?name=" + train.number + "\" target=\"_blank\" title=\"" + train.number +
            "次列车时刻表\">" + train.number + "</a>&nbsp;</td>\n";
    html += "  <td>" + std::string(train.kind) + "</td>\n";
    html += "  <td>" + station_link(train.from) + "</td>\n";
    html += "  <td>" + clock_text(train.start_minute) + "</td>\n";
    // Taken from the raw minutes, as the two clock texts beside it no longer tell how many days
    // lie between them.
    html += "  <td>" + duration_text(train.end_minute - train.start_minute) + "</td>\n";
    html += "  <td>&nbsp;" + train.arrival + "</td>\n";
    html += "  <td>" + train.departure + "&nbsp;</td>\n";
    html += "  <td>" + station_link(train.to) + "</td>\n";
    html += "  <td>" + clock_text(train.end_minute) + "</td>\n";
    html += "</tr>\n";
}

// The charset is only declared here; encoded() has to be given the same encoding for the page to
// read correctly.
std::string page_head(PageEncoding encoding, std::string_view station_name)
{
    const std::string station(station_name);
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n";
    html += encoding == PageEncoding::Utf8 ? "<meta charset=\"utf-8\">\n"
                                           : "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n";
    html +=
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        station + "站列车时刻表 - 查列车网</title>\n" + "<meta name=\"keywords\" content=\"" + station +
        "站,列车时刻表,火车时刻表,经停车次\">\n" +
        "<link rel=\"stylesheet\" href=\"/static/css/style.css?v=3.2\">\n"
        "<style>table.result td{padding:2px 6px}tr.even{background:#f4f7fb}</style>\n"
        "<script>var _hmt = _hmt || []; (function() { var hm = document.createElement(\"script\"); "
        "hm.src = \"/static/js/stat.js\"; var s = document.getElementsByTagName(\"script\")[0]; "
        "s.parentNode.insertBefore(hm, s); })();</script>\n"
        "</head>\n<body>\n"
        "<div class=\"header\"><a href=\"/\" class=\"logo\">查列车网</a>\n"
        "<ul class=\"nav\"><li><a href=\"/\">首页</a></li><li><a href=\"/search/train/\">车次查询</a></li>"
        "<li><a href=\"/search/station/\">车站查询</a></li><li><a href=\"/search/between/\">站站查询</a></li></ul>\n"
        "<form action=\"/search/station/\" method=\"get\"><input type=\"text\" name=\"name\" value=\"" +
        station + "\"><input type=\"submit\" value=\"查询\"></form></div>\n" + "<div class=\"main\">\n<h1>" + station +
        "站列车时刻表</h1>\n<p class=\"tip\">以下车次仅供参考，请以车站公告为准。</p>\n";
    return html;
}

// The nine headings stand in the order in which append_row writes its cells, so a column has to be
// moved in both.
const std::string kHeadingRow = "<tr><th>车次</th><th>类型</th><th>始发站</th><th>始发时间</th><th>历时</th>"
                                "<th>到点</th><th>开点</th><th>终到站</th><th>终到时间</th></tr>\n";

// Adds a second table after the results, so a page also holds a row and a station link that belong
// to no train.
std::string page_tail()
{
    return "</table>\n</div>\n<div class=\"side\"><table class=\"hot\"><tr><td>热门车站</td></tr>"
           "<tr><td><a href=\"/search/station/?name=%E5%8C%97%E4%BA%AC\">北京</a></td></tr></table></div>\n"
           "<div class=\"footer\">&copy; 查列车网 &nbsp;|&nbsp; 数据仅供参考</div>\n</body>\n</html>\n";
}

QByteArray encoded(const std::string& html, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return QByteArray::fromStdString(html);

    // Qt has GBK only where its build brings further codecs, such as those of ICU, so the encoder
    // may turn out not to be valid.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        throw std::runtime_error("this Qt has no GBK encoder");
    // Storing the result in a QByteArray is what runs the conversion, so the error check has to
    // come after it.
    QByteArray bytes = gbk.encode(QString::fromStdString(html));
    if (gbk.hasError())
        throw std::runtime_error("page text outside GBK");
    return bytes;
}

template <typename Trains> QByteArray page_of(std::string_view station, const Trains& trains, PageEncoding encoding)
{
    std::string html = page_head(encoding, station);
    // A rough size per row to save on reallocation; a longer page still grows as needed.
    html.reserve(html.size() + trains.size() * 720 + 1024);
    html += "<table class=\"result\" width=\"100%\" cellspacing=\"0\">\n" + kHeadingRow;
    for (std::size_t i = 0; i < trains.size(); ++i)
        append_row(html, trains[i], i);
    html += page_tail();
    return encoded(html, encoding);
}

} // namespace

QByteArray generate_page(const PageOptions& options)
{
    return page_of(kPageStation, make_trains(options), options.encoding);
}

// With no trains the page still has its table and heading row.
QByteArray station_page(std::string_view station, const std::vector<PageTrain>& trains, PageEncoding encoding)
{
    return page_of(station, trains, encoding);
}

} // namespace ostrel::bench
