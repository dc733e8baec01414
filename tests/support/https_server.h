// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <utility>

class QTcpServer;

namespace ostrel::testing {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One scripted answer. Every answer carries "Connection: close" and ends its connection.
struct Response {
    int status = 200;
    HeaderList headers; // sent as given; Content-Length is added unless present, chunked or the body is endless
    QByteArray body;
    int drip_bytes = 0; // > 0: send the body (and any endless filler) this many bytes at a time...
    std::chrono::milliseconds drip_interval{0}; // ...every drip_interval
    bool endless = false;                       // after the body, keep sending filler ('x') until the client hangs up
    bool drip_head = false;                     // with drip_bytes, drip the status line and headers too
    bool chunked = false; // "Transfer-Encoding: chunked" framing, no Content-Length; filler comes in chunks too

    static Response page(const QByteArray& body, const QByteArray& content_type = "text/html; charset=utf-8");
    static Response redirect(const QByteArray& location, int status = 302);
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                                 // path and query exactly as sent on the request line
    HeaderList headers;                                // in the order received
    std::chrono::steady_clock::time_point received_at; // when its head had come whole
    QByteArray header(const QByteArray& name) const;   // case-insensitive; empty when absent
};

// A small HTTP/1.1 server on 127.0.0.1, port chosen by the system, living on the test's event loop.
//   HttpsServer server;                                   // TLS with a certificate this process trusts
//   server.set_response("/search/station/", Response::page(html));
//   ... request server.base_url() + "/search/station/?name=..." ...
//   server.requests().front().target                      // "/search/station/?name=%E5%8C%97..."
// Requests are routed by their whole target when a response is set for it, else by path (the target up to '?');
// a path without a response gets 404.
// Certificates are made with the openssl command at first use, kept in memory only, valid for 127.0.0.1
// and localhost. Constructing a TrustedTls server adds its certificate to the process's default TLS
// configuration, which every request created afterwards copies; UntrustedTls uses a second certificate
// that is never trusted. The CA-signed transports present a certificate issued by a test authority that
// their constructor trusts in the same way: CaSignedTls a sound one, ExpiredTls one for 127.0.0.1 that
// expired in 2020, OtherHostTls a current one for other.example only. Destroying the server closes every
// connection.
// A connection the client closes before its answer is fully sent emits client_closed(), so a test can wait for an
// abandoned request to be gone instead of sleeping.
class HttpsServer : public QObject {
    Q_OBJECT
public:
    enum class Transport { TrustedTls, UntrustedTls, PlainHttp, CaSignedTls, ExpiredTls, OtherHostTls };

    explicit HttpsServer(Transport transport = Transport::TrustedTls);
    ~HttpsServer() override;

    quint16 port() const;
    QString base_url() const; // "https://127.0.0.1:PORT", or "http://..." for PlainHttp
    void set_response(const QByteArray& path, const Response& response);
    // Answers in turn for the path or target; the last one answers every later request.
    void set_responses(const QByteArray& path, const QList<Response>& responses);
    const QList<RecordedRequest>& requests() const { return requests_; }
    int closed_by_client() const { return closed_by_client_; } // connections the client ended early, so far
    int open_connections() const { return open_connections_; }

    // Idempotent; done by the TrustedTls constructor, exposed for tests that build their requests earlier.
    static void trust_test_certificate();
    // Idempotent; done by the constructor of each CA-signed transport.
    static void trust_test_authority();
    // The TrustedTls certificate in PEM, for a child process to trust.
    static QByteArray test_certificate_pem();

signals:
    void client_closed();

private:
    Response answer(const RecordedRequest& request);
    void connection_ended(bool by_client);

    Transport transport_;
    QTcpServer* server_;
    QMap<QByteArray, Response> responses_;
    QMap<QByteArray, QList<Response>> turns_; // of set_responses, still to come
    QList<RecordedRequest> requests_;
    int closed_by_client_ = 0;
    int open_connections_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released), for refused connections.
quint16 closed_port();

// data compressed by the gzip command, for Content-Encoding tests; empty if gzip fails.
QByteArray gzip(const QByteArray& data);

} // namespace ostrel::testing
