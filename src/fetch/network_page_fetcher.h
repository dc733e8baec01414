// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/schedule_fetcher.h"
#include "lookup/page_fetcher.h"

namespace ostrel {

// A PageFetcher that is a ScheduleFetcher.
class NetworkPageFetcher : public PageFetcher {
public:
    NetworkPageFetcher();

    void start(const QUrl& url) override { fetcher_.start(url); }
    void abort() override { fetcher_.abort(); }

private:
    ScheduleFetcher fetcher_;
};

} // namespace ostrel
