// SPDX-License-Identifier: MIT
#include "routes/endpoint_vote.h"

#include "model/text_order.h"

#include <algorithm>
#include <map>

namespace ostrel {

namespace {

struct Votes {
    std::vector<std::string_view> pages; // the stations whose pages name it, in code-point order
    bool own_page = false;
};

struct CodePointLess {
    bool operator()(std::string_view a, std::string_view b) const { return code_point_less(a, b); }
};
using Tally = std::map<std::string_view, Votes, CodePointLess>;

std::string_view named(const StationCall& call, Endpoint which)
{
    return which == Endpoint::Start ? call.record.start_station : call.record.end_station;
}

Tally tally(std::span<const StationCall* const> calls, Endpoint which)
{
    Tally votes;
    for (const StationCall* call : calls) {
        const std::string_view name = named(*call, which);
        if (name.empty())
            continue;
        Votes& v = votes[name];
        v.pages.push_back(call->station);
        v.own_page = v.own_page || call->station == name;
    }
    for (auto& [name, v] : votes) {
        std::sort(v.pages.begin(), v.pages.end(), CodePointLess{});
        v.pages.erase(std::unique(v.pages.begin(), v.pages.end()), v.pages.end());
    }
    return votes;
}

bool stronger(const Votes& a, const Votes& b)
{
    if (a.pages.size() != b.pages.size())
        return a.pages.size() > b.pages.size();
    return a.own_page && !b.own_page;
}

std::string joined(const std::vector<std::string_view>& stations)
{
    std::string text;
    for (std::string_view station : stations)
        text += (text.empty() ? "" : "、") + std::string(station);
    return text;
}

} // namespace

AgreedEndpoint agreed_endpoint(std::string_view label, std::span<const StationCall* const> calls, Endpoint which)
{
    const Tally votes = tally(calls, which);
    if (votes.empty())
        return {};
    // The map is in code-point order, so the first of equally strong names wins.
    auto winner = votes.begin();
    for (auto it = votes.begin(); it != votes.end(); ++it) {
        if (stronger(it->second, winner->second))
            winner = it;
    }
    AgreedEndpoint agreed{std::string(winner->first), {}};
    const std::string_view witness = winner->second.own_page ? winner->first : winner->second.pages.front();
    const char* what = which == Endpoint::Start ? "：始发站在" : "：终到站在";
    for (auto it = votes.begin(); it != votes.end(); ++it) {
        if (it != winner) {
            agreed.problems.push_back(std::string(label) + what + std::string(witness) + "与" +
                                      joined(it->second.pages) + "的页面上不同");
        }
    }
    return agreed;
}

} // namespace ostrel
