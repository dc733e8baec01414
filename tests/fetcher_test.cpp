// SPDX-License-Identifier: MIT
#include "lookup/fetch_failure.h"
#include "fetch/schedule_fetcher.h"
#include "support/fetch.h"
#include "support/https_server.h"

#include <QProcess>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;
using ostrel::FetchResult;
using ostrel::ScheduleFetcher;
using ostrel::station_search_url;
using ostrel::testing::fetch;
using ostrel::testing::gzip;
using ostrel::testing::HttpsServer;
using ostrel::testing::Response;
using Outcome = FetchResult::Outcome;
using Failure = FetchResult::Failure;

namespace {

// The body is 100 bytes sent one at a time every 200 ms, so the whole answer takes about 20 s.
// That is longer than the deadlines set in these tests and longer than the 10 s waits, so a
// request for it ends early only through a deadline, an abort or a restart.
Response slow_page()
{
    Response response = Response::page(QByteArray(100, 'x'));
    response.drip_bytes = 1;
    response.drip_interval = 200ms;
    return response;
}

} // namespace

// Runs several names through station_search_url and compares the raw request target the server
// received, so a change made by QUrl or the network layer on the way would show up too.
TEST(ScheduleFetcher, SendsTheNamePercentEncodedAsUtf8AndNoHeaderOfItsOwn)
{
    HttpsServer server;
    server.set_response("/search/station/", Response::page("<table></table>"));
    // Each name has something that could go wrong: a bare "&" or "#" would end the parameter, "+"
    // is commonly read back as a blank, and "%" must itself become "%25". The blanks around 上海
    // must survive untrimmed, and the unreserved characters must stay as they are. The last name
    // is one character of four UTF-8 bytes, which QString holds as a surrogate pair, so both
    // halves have to be encoded together.
    const std::pair<const char*, const char*> cases[] = {
        {"北京 南&#", "%E5%8C%97%E4%BA%AC%20%E5%8D%97%26%23"},
        {"a+b/c", "a%2Bb%2Fc"},
        {"Az09-._~", "Az09-._~"},
        {"100%?=;", "100%25%3F%3D%3B"},
        {" 上海 ", "%20%E4%B8%8A%E6%B5%B7%20"},
        {"\xF0\x9F\x9A\x84", "%F0%9F%9A%84"},
    };
    ScheduleFetcher fetcher;
    for (const auto& [name, encoded] : cases) {
        const auto result = fetch(fetcher, station_search_url(server.base_url(), QString::fromUtf8(name)));
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->outcome, Outcome::Page) << name << " " << result->error.toStdString();
        // The server keeps its requests in order, so back() is the one just made; the full list is
        // needed again for the header check below.
        EXPECT_EQ(server.requests().back().target, QByteArray("/search/station/?name=") + encoded) << name;
    }
    // Names are in lower case because header names are case-insensitive and the check lowers what
    // arrived. A header outside this set, such as a cookie or a referer, fails the test.
    const QSet<QByteArray> qt_own = {"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        for (const auto& header : request.headers)
            EXPECT_TRUE(qt_own.contains(header.first.toLower())) << header.first.toStdString();
    }
}

// One fetcher serves the cases in turn, so each also shows that the status and page of the
// previous request do not carry over.
TEST(ScheduleFetcher, MapsTheFinalStatus)
{
    HttpsServer server;
    server.set_response("/utf8", Response::page("<p>北京</p>"));
    // The same two characters as in /utf8, but in GBK bytes: both cases expect identical UTF-8, so
    // the fetcher has to convert by the declared charset.
    server.set_response("/gbk", Response::page("<p>\xB1\xB1\xBE\xA9</p>", "text/html; charset=GBK"));
    server.set_response("/missing", Response{404, {}, "<p>not here</p>"});
    server.set_response("/broken", Response{500, {}, {}});
    // 204 is a success code in HTTP, yet it must count as BadStatus, since it brings no page to
    // parse.
    server.set_response("/empty", Response{204, {}, {}});
    const struct {
        const char* path;
        Outcome outcome;
        int status;
        QByteArray page;
    } cases[] = {
        {"/utf8", Outcome::Page, 200, "<p>北京</p>"}, {"/gbk", Outcome::Page, 200, "<p>北京</p>"},
        {"/missing", Outcome::BadStatus, 404, {}},    {"/broken", Outcome::BadStatus, 500, {}},
        {"/empty", Outcome::BadStatus, 204, {}},
    };
    ScheduleFetcher fetcher;
    for (const auto& c : cases) {
        const auto result = fetch(fetcher, QUrl(server.base_url() + c.path));
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->outcome, c.outcome) << c.path << " " << result->error.toStdString();
        EXPECT_EQ(result->status, c.status) << c.path;
        // For a bad status the expected page is empty: the "not here" body of the 404 must not be
        // handed on as if it were a schedule.
        EXPECT_EQ(result->page_utf8, c.page) << c.path;
        EXPECT_FALSE(fetcher.busy());
    }
}

// Three ways of not reaching the site, each with its own Failure value, and is_site_unreachable
// must hold for each of them. Names under .invalid are reserved and never resolve, so that case
// needs no outside server.
TEST(ScheduleFetcher, FailsWhenTheSiteCannotBeReachedSafely)
{
    HttpsServer untrusted(HttpsServer::Transport::UntrustedTls);
    untrusted.set_response("/", Response::page("secret"));
    const std::pair<QUrl, Failure> cases[] = {
        {QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(ostrel::testing::closed_port())), Failure::Refused},
        {QUrl(untrusted.base_url() + "/"), Failure::Certificate},
        {QUrl(QStringLiteral("https://ostrel-test.invalid/")), Failure::HostNotFound},
    };
    ScheduleFetcher fetcher;
    for (const auto& [url, failure] : cases) {
        const auto result = fetch(fetcher, url);
        ASSERT_TRUE(result) << url.toString().toStdString();
        EXPECT_EQ(result->outcome, Outcome::Failed) << url.toString().toStdString();
        EXPECT_EQ(result->failure, failure) << url.toString().toStdString();
        EXPECT_TRUE(ostrel::is_site_unreachable(result->failure));
        EXPECT_FALSE(result->error.isEmpty());
        EXPECT_TRUE(result->page_utf8.isEmpty());
    }
    // The certificate has to be rejected during the handshake, before the HTTP request is sent:
    // the server must not have seen even the path asked for.
    EXPECT_TRUE(untrusted.requests().isEmpty());
}

// The limit is tested from both sides on a single chain, by entering it at different points.
TEST(ScheduleFetcher, FollowsFiveHttpsRedirectsButNotSixNorOneToHttp)
{
    HttpsServer server;
    HttpsServer plain(HttpsServer::Transport::PlainHttp);
    // Builds /r0 -> /r1 -> ... -> /r6. Entering at /r1 takes five redirects to the page, entering
    // at /r0 takes six. Hops 0 and 3 answer 301 and the others 302, so both codes are followed on
    // the way.
    for (int hop = 0; hop < 6; ++hop) {
        const QByteArray next = "/r" + QByteArray::number(hop + 1);
        // Alternate relative and absolute locations.
        server.set_response(
            "/r" + QByteArray::number(hop),
            Response::redirect(hop % 2 ? server.base_url().toUtf8() + next : next, hop % 3 ? 302 : 301));
    }
    server.set_response("/r6", Response::page("arrived"));
    server.set_response("/downgrade", Response::redirect(plain.base_url().toUtf8() + "/r6"));
    // The plain server has a real page ready, so following the downgrade would succeed visibly
    // instead of failing for some other reason.
    plain.set_response("/r6", Response::page("arrived in the clear"));

    ScheduleFetcher fetcher;
    auto result = fetch(fetcher, QUrl(server.base_url() + "/r1"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Page) << result->error.toStdString();
    EXPECT_EQ(result->page_utf8, "arrived");

    result = fetch(fetcher, QUrl(server.base_url() + "/r0"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Failed);
    EXPECT_EQ(result->failure, Failure::Redirects);

    result = fetch(fetcher, QUrl(server.base_url() + "/downgrade"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Failed);
    EXPECT_EQ(result->failure, Failure::Redirects);
    EXPECT_FALSE(ostrel::is_site_unreachable(result->failure)); // the site answered
    EXPECT_TRUE(plain.requests().isEmpty());
}

// A byte arrives every 200 ms, so a timeout that restarts on activity would not fire. The deadline
// has to count from the start of the request: at 1500 ms only about 7 of the 100 bytes have been
// sent.
TEST(ScheduleFetcher, GivesUpAtTheDeadlineEvenWhileBytesKeepComing)
{
    HttpsServer server;
    server.set_response("/slow", slow_page());
    ScheduleFetcher fetcher;
    fetcher.set_deadline(1500ms);
    const auto result = fetch(fetcher, QUrl(server.base_url() + "/slow"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Failed);
    EXPECT_EQ(result->error, "deadline passed");
    EXPECT_EQ(result->failure, Failure::Deadline);
    EXPECT_TRUE(ostrel::is_site_unreachable(result->failure));
    EXPECT_FALSE(fetcher.busy());
}

// The cap is inclusive and counts decompressed bytes: exactly 65536 pass, plain or gzipped, and
// 65537 fail.
TEST(ScheduleFetcher, AbortsBodiesOverTheCapAfterDecompression)
{
    constexpr qint64 cap = 64 * 1024;
    HttpsServer server;
    server.set_response("/at-cap", Response::page(QByteArray(cap, 'a')));
    server.set_response("/over-cap", Response::page(QByteArray(cap + 1, 'a')));
    Response endless = Response::page({});
    endless.endless = true;
    server.set_response("/endless", endless);
    Response bomb = Response::page(gzip(QByteArray(16 * cap, '\0')));
    bomb.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    // The 1 MiB of zeros must compress to under 16 KiB; otherwise the compressed size alone might
    // reach the cap and the case would say nothing about counting after decompression.
    ASSERT_LT(bomb.body.size(), cap / 4);
    server.set_response("/gzip", bomb);
    Response small_gzip = Response::page(gzip(QByteArray(cap, 'z')));
    small_gzip.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    server.set_response("/gzip-at-cap", small_gzip);
    Response failing_endless = endless;
    // The cap must also hold for an error answer: the expected end is Failed with BodyCap, not
    // BadStatus, since a 404 body that never ends cannot be waited out.
    failing_endless.status = 404;
    server.set_response("/endless-404", failing_endless);

    const struct {
        const char* path;
        Outcome outcome;
    } cases[] = {
        {"/at-cap", Outcome::Page}, {"/over-cap", Outcome::Failed},  {"/endless", Outcome::Failed},
        {"/gzip", Outcome::Failed}, {"/gzip-at-cap", Outcome::Page}, {"/endless-404", Outcome::Failed},
    };
    ScheduleFetcher fetcher;
    fetcher.set_body_cap(cap);
    for (const auto& c : cases) {
        const auto result = fetch(fetcher, QUrl(server.base_url() + c.path));
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->outcome, c.outcome) << c.path << " " << result->error.toStdString();
        EXPECT_EQ(result->failure, c.outcome == Outcome::Page ? Failure::None : Failure::BodyCap) << c.path;
        if (c.outcome == Outcome::Page) {
            EXPECT_EQ(result->page_utf8.size(), cap) << c.path;
        }
    }
}

// A request that is aborted or replaced must not emit finished(), so the list of results shows
// exactly which requests reported an end.
TEST(ScheduleFetcher, AbortAndRestartAreSilent)
{
    HttpsServer server;
    server.set_response("/slow", slow_page());
    server.set_response("/fast", Response::page("fast"));
    ScheduleFetcher fetcher;
    QList<FetchResult> results;
    QObject::connect(&fetcher, &ScheduleFetcher::finished, [&](const FetchResult& r) { results.append(r); });

    fetcher.abort(); // idle: nothing to do
    fetcher.start(QUrl(server.base_url() + "/slow"));
    // Wait until the server has the request, so that abort() hits a transfer under way and not one
    // still connecting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    EXPECT_TRUE(fetcher.busy());
    fetcher.abort();
    EXPECT_FALSE(fetcher.busy());
    // The abort really hangs up, well before the slow answer would have ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed_by_client() == 1; }, 10000));

    fetcher.start(QUrl(server.base_url() + "/slow"));
    // Starting while busy replaces the slow request. Only the fast one may report, which the
    // single result below confirms.
    fetcher.start(QUrl(server.base_url() + "/fast"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000));
    // Every connection either request opened is over, and what they posted is delivered: nothing stray can follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.open_connections() == 0; }, 10000));
    // Delivers what is still queued before counting, so a late finished() from the aborted or
    // replaced request would be caught here.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].page_utf8, "fast");

    // A slot that aborts or starts over on finished() must work too.
    QObject::connect(&fetcher, &ScheduleFetcher::finished, &fetcher, [&] {
        fetcher.abort();
        // The slot that appends was connected first and Qt calls slots in connection order, so the
        // size already includes the current result. The second end starts one more request; at the
        // third the size is 3 and the chain stops.
        if (results.size() == 2)
            fetcher.start(QUrl(server.base_url() + "/fast"));
    });
    fetcher.start(QUrl(server.base_url() + "/fast"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 10000));
    EXPECT_FALSE(fetcher.busy());
}

// Each case ends its first request differently and starts the next from inside finished(), when
// the fetcher may still be in the middle of its own cleanup. Nothing left over from the first
// request may end or alter the second.
TEST(ScheduleFetcher, ASlotMayStartTheNextRequestAfterEachKindOfEnd)
{
    constexpr qint64 cap = 1024;
    HttpsServer server;
    server.set_response("/fast", Response::page("fast"));
    server.set_response("/slow", slow_page());
    server.set_response("/over-cap", Response::page(QByteArray(cap + 1, 'a')));
    Response chunked_over_cap = Response::page(QByteArray(cap + 1, 'b'));
    chunked_over_cap.chunked = true;
    server.set_response("/chunked-over-cap", chunked_over_cap);
    Response dripped_over_cap = Response::page(QByteArray(cap + 1, 'c'));
    // 1025 bytes go out as 513 and then 512. The first piece stays under the cap of 1024 and the
    // second passes it just as the body completes, so the cap and the normal end of the reply
    // meet.
    dripped_over_cap.drip_bytes = cap / 2 + 1;
    dripped_over_cap.drip_interval = 20ms;
    server.set_response("/dripped-over-cap", dripped_over_cap);
    const QString refused = QStringLiteral("https://127.0.0.1:%1/").arg(ostrel::testing::closed_port());

    const struct {
        const char* name;
        QString url;
        Outcome outcome;
    } cases[] = {
        {"page", server.base_url() + "/fast", Outcome::Page},
        {"404", server.base_url() + "/missing", Outcome::BadStatus},
        {"refused", refused, Outcome::Failed},
        {"deadline", server.base_url() + "/slow", Outcome::Failed},
        {"over the cap at once", server.base_url() + "/over-cap", Outcome::Failed},
        {"over the cap, chunked", server.base_url() + "/chunked-over-cap", Outcome::Failed},
        {"over the cap on the last piece", server.base_url() + "/dripped-over-cap", Outcome::Failed},
    };
    for (const auto& c : cases) {
        // A new fetcher for each case keeps one kind of end from influencing the next.
        ScheduleFetcher fetcher;
        fetcher.set_deadline(1000ms);
        fetcher.set_body_cap(cap);
        QList<FetchResult> results;
        // As a batch does it: the next request starts from the slot that receives the end of the last one.
        QObject::connect(&fetcher, &ScheduleFetcher::finished, &fetcher, [&](const FetchResult& r) {
            results.append(r);
            // Only the first end starts another request; without this condition each end would
            // start one more.
            if (results.size() == 1)
                fetcher.start(QUrl(server.base_url() + "/fast"));
        });
        fetcher.start(QUrl(c.url));
        // Waits for at least two results, so that a surplus one fails on the exact count below and
        // not as a timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return results.size() >= 2; }, 10000)) << c.name;
        ASSERT_EQ(results.size(), 2) << c.name;
        EXPECT_EQ(results[0].outcome, c.outcome) << c.name << " " << results[0].error.toStdString();
        EXPECT_EQ(results[1].outcome, Outcome::Page) << c.name << " " << results[1].error.toStdString();
        EXPECT_EQ(results[1].page_utf8, "fast") << c.name;
        EXPECT_FALSE(fetcher.busy()) << c.name;
    }
}
