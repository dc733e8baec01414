// SPDX-License-Identifier: MIT
#include "support/fetch.h"

#include <QTest>

namespace ostrel::testing {

std::optional<FetchResult> fetch(ScheduleFetcher& fetcher, const QUrl& url, std::chrono::milliseconds wait)
{
    std::optional<FetchResult> result;
    const auto connection =
        QObject::connect(&fetcher, &ScheduleFetcher::finished, [&](const FetchResult& r) { result = r; });
    fetcher.start(url);
    [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return result.has_value(); }, int(wait.count()));
    QObject::disconnect(connection);
    return result;
}

} // namespace ostrel::testing
