// SPDX-License-Identifier: MIT
#include "network/network_train.h"

#include <algorithm>

namespace ostrel {

std::string NetworkTrain::numbers() const
{
    std::vector<const std::string*> seen;
    std::string text;
    for (const RunStop& stop : stops) {
        if (std::any_of(seen.begin(), seen.end(), [&](const std::string* no) { return *no == stop.train_no; }))
            continue;
        seen.push_back(&stop.train_no);
        text += (text.empty() ? "" : "/") + stop.train_no;
    }
    return text;
}

} // namespace ostrel
