// SPDX-License-Identifier: MIT
#include "network/network_change.h"

#include <array>

namespace ostrel {

namespace {

constexpr std::array<std::string_view, kNetworkChangeCount> kNames = {"新增",       "停开",   "改号",
                                                                      "改始发终到", "改停站", "改点"};

} // namespace

std::string_view network_change_name(NetworkChange change)
{
    return kNames[static_cast<std::size_t>(change)];
}

NetworkChange ChangeSet::first() const
{
    for (std::size_t index = 0; index < kNetworkChangeCount; ++index) {
        if (has(static_cast<NetworkChange>(index)))
            return static_cast<NetworkChange>(index);
    }
    return NetworkChange::Added;
}

std::string ChangeSet::text() const
{
    std::string joined;
    for (std::size_t index = 0; index < kNetworkChangeCount; ++index) {
        if (has(static_cast<NetworkChange>(index)))
            joined.append(joined.empty() ? "" : "、").append(kNames[index]);
    }
    return joined;
}

} // namespace ostrel
