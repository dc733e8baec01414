// SPDX-License-Identifier: MIT
#include "lookup/retry_after.h"
#include "support/child_process.h"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

using namespace std::chrono_literals;

// A date is the same moment in every zone the user's machine may be set to, summer-time gaps included: 02:30 on a
// spring-forward night does not exist as local time.
TEST(RetryAfter, TheDateIsReadAsUtcWhateverTheLocalZone)
{
    // In the first row 02:30:00 less 02:25:00 is 300 s, although Berlin's clocks skip from 02:00
    // to 03:00 that night. The last three rows expect no wait at all: a zone other than GMT, a
    // negative year and an hour of one digit.
    const struct {
        const char* zone;
        QByteArray value;
        const char* now;
        std::optional<std::chrono::seconds> expected;
    } cases[] = {
        {"Europe/Berlin", "Sun, 28 Mar 2027 02:30:00 GMT", "2027-03-28T02:25:00Z", 300s},
        {"Europe/Berlin", "Sun, 28 Mar 2027 02:00:00 GMT", "2027-03-28T01:59:00Z", 60s},
        {"Europe/Berlin", "Sun, 31 Oct 2027 02:30:00 GMT", "2027-10-31T02:20:00Z", 600s},
        {"America/New_York", "Sun, 14 Mar 2027 02:10:00 GMT", "2027-03-14T02:00:00Z", 600s},
        {"Asia/Shanghai", "Sun, 28 Mar 2027 02:30:00 GMT", "2027-03-28T02:25:00Z", 300s},
        {"Europe/Berlin", "Sun, 28 Mar 2027 02:30:00 CET", "2027-03-28T02:25:00Z", std::nullopt},
        {"Europe/Berlin", "Mon, 01 Jan -0800 00:00:00 GMT", "2027-03-28T02:25:00Z", std::nullopt},
        {"Europe/Berlin", "Sun, 28 Mar 2027 2:30:00 GMT", "2027-03-28T02:25:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        // TZ and tzset() act on the whole process, so each case sets its zone in a child and
        // leaves the test's own untouched. "none" keeps a refused date apart from a child that
        // gave no answer, which the assertion below catches.
        const std::optional<QByteArray> wait = ostrel::testing::run_in_child([&] {
            setenv("TZ", c.zone, 1);
            tzset();
            // The Z makes this moment UTC in whatever zone the child was given.
            const QDateTime now = QDateTime::fromString(QString::fromLatin1(c.now), Qt::ISODate);
            const auto seconds = ostrel::retry_after(c.value, now, 3600s);
            return seconds ? QByteArray::number(seconds->count()) : QByteArray("none");
        });
        ASSERT_TRUE(wait) << c.zone;
        EXPECT_EQ(wait->toStdString(), c.expected ? std::to_string(c.expected->count()) : "none")
            << c.zone << " " << c.value.toStdString();
    }
}
