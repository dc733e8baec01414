// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace ostrel {

// base_url + "/search/station/?name=" + the name's UTF-8 bytes, every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
QUrl station_search_url(const QString& base_url, const QString& station_name);

struct FetchResult {
    enum class Outcome { Page, BadStatus, Failed };
    // Why a request failed, as far as the user can act on it; Other for the rest.
    enum class Failure {
        None,
        HostNotFound,
        Refused,
        ConnectionLost,
        Certificate,
        Network,
        Proxy,
        Deadline,
        BodyCap,
        Redirects,
        Other
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;                  // HTTP status when known
    QByteArray page_utf8;            // Page only
    QString error;                   // Failed: short English reason, for tests and debugging
    Failure failure = Failure::None; // Failed only
    QByteArray retry_after;          // BadStatus: the answer's Retry-After header, as sent
};

// One HTTPS GET at a time: certificates always verified, at most 5 redirects and none to a less safe scheme,
// a deadline on the whole request and a cap on the (decompressed) body.
class ScheduleFetcher : public QObject {
    Q_OBJECT
public:
    explicit ScheduleFetcher(QObject* parent = nullptr);
    ~ScheduleFetcher() override;

    void set_deadline(std::chrono::milliseconds deadline); // whole request, default 20 s
    void set_body_cap(qint64 bytes);                       // default 8 MiB; abort past it
    void start(const QUrl& url);                           // a request still running is abandoned silently
    void abort(); // abandons silently: no finished() afterwards; safe at any time
    bool busy() const { return reply_ != nullptr; }

signals:
    // Exactly once per start() unless abort()ed or restarted first. The fetcher is idle again when it is emitted.
    void finished(const ostrel::FetchResult& result);

private:
    void take_body();
    void on_reply_finished(QNetworkReply* reply);
    void fail(FetchResult::Failure failure, const QString& reason);

    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_timer_;
    std::chrono::milliseconds deadline_{std::chrono::seconds(20)};
    qint64 body_cap_ = 8 * 1024 * 1024;
    QByteArray body_;
};

} // namespace ostrel
