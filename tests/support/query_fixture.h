// SPDX-License-Identifier: MIT
#pragma once

#include "support/window_fixture.h"

#include <QList>
#include <QStringList>
#include <chrono>

namespace ostrel::testing {

// The rows fill_previous() lists, as the view shows them.
inline const QList<QStringList> kPreviousRows = {{"Z9", "过路车", "甲", "乙", "01:00", "01:02"}};

// The real window against a local server, with request limits short enough for tests unless a test needs others.
struct QueryFixture : WindowFixture {
    explicit QueryFixture(const QString& url, std::chrono::milliseconds deadline = std::chrono::milliseconds(1500),
                          qint64 body_cap = 64 * 1024);

    // Presses "读取" with the entry holding name; false if the query has not ended within `wait`.
    [[nodiscard]] bool query(const QString& name, std::chrono::milliseconds wait = std::chrono::seconds(10));

    // The previous station's rows (kPreviousRows) and a report: the state a failed query must leave alone.
    void fill_previous();
};

} // namespace ostrel::testing
