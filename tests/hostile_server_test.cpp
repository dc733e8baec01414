// Servers that misbehave on purpose, through the real window: each query must end in the catch-all box, with the
// window usable afterwards and the body held to the cap.

#include "support/https_server.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace ostrel;
using namespace std::chrono_literals;
using ostrel::testing::gzip;
using ostrel::testing::HttpsServer;
using ostrel::testing::Response;
using ostrel::testing::WindowFixture;
using Transport = HttpsServer::Transport;

namespace {

const QByteArray kSearchPath = "/search/station/";
const QString kCatchAll = QStringLiteral("未查询到该车站的时刻表信息！");
const QList<QStringList> kPreviousRows = {{"Z9", "过路车", "甲", "乙", "01:00", "01:02"}};

// A page the window would list as two trains, padded after the table with `padding` blanks.
QByteArray good_page(qsizetype padding = 0)
{
    QByteArray html = "<html><body><table><tr><th>车次</th></tr>";
    for (const char* number : {"G1", "G2"})
        html += QByteArray("<tr><td>") + number +
                "</td><td>-</td><td>北京南</td><td>-</td><td>-</td><td>----</td><td>09:00</td><td>上海</td></tr>";
    return html + "</table>" + QByteArray(padding, ' ') + "</body></html>";
}

const QList<QStringList> kGoodRows = {{"G1", "始发车", "北京南", "上海", "----", "09:00"},
                                      {"G2", "始发车", "北京南", "上海", "----", "09:00"}};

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

struct HostileFixture : WindowFixture {
    HostileFixture(const QString& url, Limits limits) : WindowFixture(url)
    {
        window->set_request_limits(limits.deadline, limits.cap);
        window->display_schedule_data({TrainRecord{"Z9", "过路车", "甲", "乙", "01:00", "01:02"}});
        window->entry_station->setText(QStringLiteral("北京南"));
    }

    // Presses "读取" and waits for the query to end, which the limits above bring well within this wait.
    bool query()
    {
        QTest::mouseClick(window->btn_fetch, Qt::LeftButton);
        return QTest::qWaitFor([this] { return window->btn_fetch->isEnabled(); }, 30000);
    }
};

} // namespace

TEST(HostileServer, EveryHostileAnswerEndsInTheCatchAllAndTheWindowGoesOn)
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

    struct Case {
        const char* name;
        Transport transport;
        Response response;
        Limits limits;
    };
    const Case cases[] = {
        {"expired certificate", Transport::ExpiredTls, Response::page(good_page()), kOrdinary},
        {"certificate for another host", Transport::OtherHostTls, Response::page(good_page()), kOrdinary},
        {"redirect loop", Transport::TrustedTls, redirect_loop, kOrdinary},
        {"body without length that never ends", Transport::TrustedTls, trickle, kDeadlineOnly},
        {"chunked body that never ends", Transport::TrustedTls, endless_chunks, kCapOnly},
        {"gzip body expanding past the cap", Transport::TrustedTls, compressed("gzip", bomb), kCapOnly},
        {"deflate body expanding past the cap", Transport::TrustedTls, compressed("deflate", bomb), kCapOnly},
        {"headers a byte at a time past the deadline", Transport::TrustedTls, headers_dripping, kDeadlineOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server(c.transport);
        server.set_response(kSearchPath, c.response);
        server.set_response("/loop", Response::redirect("/search/station/?name=loop"));
        HostileFixture f(server.base_url(), c.limits);

        // Twice: a second press must get the same answer, so nothing of the first query hangs on.
        for (int press = 1; press <= 2; ++press) {
            ASSERT_TRUE(f.query()) << "press " << press;
            ASSERT_EQ(f.boxes.boxes().size(), press);
            EXPECT_EQ(f.boxes.boxes().back().kind, BoxKind::Information);
            EXPECT_EQ(f.boxes.boxes().back().title, QStringLiteral("错误"));
            EXPECT_EQ(f.boxes.boxes().back().text, kCatchAll);
            EXPECT_EQ(f.rows(), kPreviousRows);
            EXPECT_TRUE(f.window->btn_export->isEnabled());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        // Five redirects are followed at most, and only over a connection that passed its checks.
        const qsizetype most_requests = c.transport == Transport::TrustedTls ? 2 * 6 : 0;
        EXPECT_LE(server.requests().size(), most_requests);
    }
}

// The same servers with the fault taken out list the page: each case above fails for its fault alone.
TEST(HostileServer, TheSameServersWithoutTheFaultListThePage)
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
    };
    const Case cases[] = {
        {"certificate from the same authority", Transport::CaSignedTls, Response::page(good_page())},
        {"chunked body that ends", Transport::TrustedTls, chunked},
        {"gzip body within the cap", Transport::TrustedTls, compressed("gzip", small)},
        {"deflate body within the cap", Transport::TrustedTls, compressed("deflate", small)},
        {"headers in pieces within the deadline", Transport::TrustedTls, slow_headers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsServer server(c.transport);
        server.set_response(kSearchPath, c.response);
        HostileFixture f(server.base_url(), {10s, 64 * 1024});
        ASSERT_TRUE(f.query());
        EXPECT_TRUE(f.boxes.boxes().isEmpty()) << f.boxes.boxes().value(0).text.toStdString();
        EXPECT_EQ(f.rows(), kGoodRows);
    }
}
