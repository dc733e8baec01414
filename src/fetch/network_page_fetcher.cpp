// SPDX-License-Identifier: MIT
#include "fetch/network_page_fetcher.h"

namespace ostrel {

// Relays each finished result to the on_finished callback, and drops it while none is set.
NetworkPageFetcher::NetworkPageFetcher()
{
    QObject::connect(&fetcher_, &ScheduleFetcher::finished, &fetcher_, [this](const FetchResult& result) {
        if (on_finished)
            on_finished(result);
    });
}

} // namespace ostrel
