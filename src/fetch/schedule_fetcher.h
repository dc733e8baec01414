// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/fetch_result.h"
#include "lookup/page_size_cap.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace ostrel {

// One HTTPS GET at a time: certificates always verified, at most 5 redirects and none to a less safe scheme,
// a deadline on the whole request and a cap on the (decompressed) body.
class ScheduleFetcher : public QObject {
    Q_OBJECT
public:
    explicit ScheduleFetcher(QObject* parent = nullptr);
    ~ScheduleFetcher() override;

    void set_deadline(std::chrono::milliseconds deadline); // whole request, default 20 s
    void set_body_cap(qint64 bytes);                       // default kPageSizeCap; abort past it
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
    qint64 body_cap_ = kPageSizeCap;
    QByteArray body_;
};

} // namespace ostrel
