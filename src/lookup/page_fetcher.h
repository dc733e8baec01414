// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/fetch_result.h"

#include <QUrl>
#include <functional>

namespace ostrel {

// Fetches station pages one at a time, as ScheduleFetcher does, behind an interface with no network library in it:
// the command line loads that library only for a run that fetches, so that every other run starts without it.
class PageFetcher {
public:
    virtual ~PageFetcher() = default;

    virtual void start(const QUrl& url) = 0; // a request still running is abandoned silently
    virtual void abort() = 0;                // abandons silently: on_finished is not called for it

    // Called exactly once per start() unless abort()ed or restarted first, with the fetcher idle again.
    std::function<void(const FetchResult&)> on_finished;
};

} // namespace ostrel
