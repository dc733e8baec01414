// SPDX-License-Identifier: MIT
// Servers that misbehave on purpose, against the fetcher: each request must fail, under limits that leave only the
// guard its case aims at to end it, and the same server with the fault taken out must give the page. The window
// turns any failed request into its catch-all box (query_test).

#include "support/fetch.h"
#include "support/https_server.h"
#include "support/station_page.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace std::chrono_literals;
using ostrel::testing::fetch;
using ostrel::testing::gzip;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::Response;
using ostrel::testing::station_page_around;
using ostrel::testing::station_row;
using Outcome = FetchResult::Outcome;
using Transport = HttpsServer::Transport;

namespace {

// A page of two trains, padded after the table with `padding` blanks.
QByteArray good_page(qsizetype padding = 0)
{
    return station_page_around(station_row({"G1", "北京南", "上海", "----", "09:00"}) +
                                   station_row({"G2", "北京南", "上海", "----", "09:00"}),
                               {}, QByteArray(padding, ' '));
}

// HTTP's "deflate" is the zlib stream, which qCompress gives after its four-byte length.
QByteArray deflate(const QByteArray& data)
{
    return qCompress(data, 9).sliced(4);
}

Response compressed(const QByteArray& encoding, const QByteArray& body)
{
    Response response = Response::page(encoding == "gzip" ? gzip(body) : deflate(body));
    response.headers.append({"Content-Encoding", encoding});
    return response;
}

struct Limits {
    std::chrono::milliseconds deadline;
    qint64 cap;
};
// Each hostile case gets limits under which only the guard it aims at can end the request.
constexpr Limits kDeadlineOnly{1500ms, 64 * 1024 * 1024};
constexpr Limits kCapOnly{60s, 64 * 1024};
constexpr Limits kOrdinary{10s, 64 * 1024};

} // namespace

TEST(HostileServer, EveryHostileAnswerFailsTheRequestAndTheNextOneAlike)
{
    Response redirect_loop = Response::redirect("/loop");
    Response trickle = Response::page("<table>");
    trickle.endless = true; // no length, never ends, too slow to reach the cap
    trickle.drip_bytes = 16;
    trickle.drip_interval = 50ms;
    Response endless_chunks = Response::page("<table>");
    endless_chunks.endless = true;
    endless_chunks.chunked = true;
    Response headers_dripping = Response::page(good_page());
    headers_dripping.drip_head = true;
    headers_dripping.drip_bytes = 1;
    headers_dripping.drip_interval = 100ms;
    // A MiB of blanks after a good table comes to about a KiB compressed: only the expansion passes the cap. Qt
    // refuses far larger expansions itself; this one it lets through, so the cap has to hold.
    const QByteArray bomb = good_page(1024 * 1024);
    const QString deadline = QStringLiteral("deadline passed");
    const QString over_cap = QStringLiteral("body over 65536 bytes");

    struct Case {
        const char* name;
        Transport transport;
        Response response;
        Limits limits;
        QString error; // empty: Qt's own reason, whatever its words
    };
    const Case cases[] = {
        {"expired certificate", Transport::ExpiredTls, Response::page(good_page()), kOrdinary, {}},
        {"certificate for another host", Transport::OtherHostTls, Response::page(good_page()), kOrdinary, {}},
        {"redirect loop", Transport::TrustedTls, redirect_loop, kOrdinary, {}},
        {"body without length that never ends", Transport::TrustedTls, trickle, kDeadlineOnly, deadline},
        {"chunked body that never ends", Transport::TrustedTls, endless_chunks, kCapOnly, over_cap},
        {"gzip body expanding past the cap", Transport::TrustedTls, compressed("gzip", bomb), kCapOnly, over_cap},
        {"deflate body expanding past the cap", Transport::TrustedTls, compressed("deflate", bomb), kCapOnly, over_cap},
        {"headers a byte at a time past the deadline", Transport::TrustedTls, headers_dripping, kDeadlineOnly,
         deadline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server(c.transport);
        server.set_response(kSearchPath, c.response);
        server.set_response("/loop", Response::redirect("/search/station/?name=loop"));
        ScheduleFetcher fetcher;
        fetcher.set_deadline(c.limits.deadline);
        fetcher.set_body_cap(c.limits.cap);

        // Twice on one fetcher: the second request must end the same way, so nothing of the first hangs on.
        for (int request = 1; request <= 2; ++request) {
            const auto result = fetch(fetcher, QUrl(server.base_url() + kSearchPath + "?name=x"), 30s);
            ASSERT_TRUE(result) << "request " << request;
            EXPECT_EQ(result->outcome, Outcome::Failed) << "request " << request;
            EXPECT_TRUE(result->page_utf8.isEmpty());
            EXPECT_FALSE(result->error.isEmpty());
            if (!c.error.isEmpty()) {
                EXPECT_EQ(result->error, c.error) << "request " << request;
            }
            EXPECT_FALSE(fetcher.busy());
        }
        // Five redirects are followed at most, and only over a connection that passed its checks.
        const qsizetype most_requests = c.transport == Transport::TrustedTls ? 2 * 6 : 0;
        EXPECT_LE(server.requests().size(), most_requests);
    }
}

// The same servers with the fault taken out give the page: each case above fails for its fault alone.
TEST(HostileServer, TheSameServersWithoutTheFaultGiveThePage)
{
    Response chunked = Response::page(good_page());
    chunked.chunked = true;
    Response slow_headers = Response::page(good_page());
    slow_headers.drip_head = true;
    slow_headers.drip_bytes = 64;
    slow_headers.drip_interval = 10ms;
    const QByteArray small = good_page(60 * 1024 - good_page().size());
    struct Case {
        const char* name;
        Transport transport;
        Response response;
        QByteArray page;
    };
    const Case cases[] = {
        {"certificate from the same authority", Transport::CaSignedTls, Response::page(good_page()), good_page()},
        {"chunked body that ends", Transport::TrustedTls, chunked, good_page()},
        {"gzip body within the cap", Transport::TrustedTls, compressed("gzip", small), small},
        {"deflate body within the cap", Transport::TrustedTls, compressed("deflate", small), small},
        {"headers in pieces within the deadline", Transport::TrustedTls, slow_headers, good_page()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server(c.transport);
        server.set_response(kSearchPath, c.response);
        ScheduleFetcher fetcher;
        fetcher.set_deadline(10s);
        fetcher.set_body_cap(64 * 1024);
        const auto result = fetch(fetcher, QUrl(server.base_url() + kSearchPath + "?name=x"), 30s);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, Outcome::Page) << result->error.toStdString();
        EXPECT_EQ(result->page_utf8, c.page);
    }
}
