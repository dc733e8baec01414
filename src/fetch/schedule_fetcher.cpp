// SPDX-License-Identifier: MIT
#include "fetch/schedule_fetcher.h"

#include "lookup/page_decoding.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace ostrel {
namespace {

// Runs one GET at a time and turns its end into a single FetchResult. start() drops any earlier
// request, then take_body gathers the bytes as they arrive while deadline_timer_ runs. The end
// comes through on_reply_finished, or through fail when the deadline or the body cap strikes
// first; both call abort() before they emit finished, so a slot may call start() again at once.
// reply_ tells which request is current and is null when idle.
constexpr int kMaxRedirects = 5;

// Qt turns a final status of 400 or more into an error code of the content, protocol or server kind;
// the network kinds below them (refused, TLS, redirects) mean no usable answer came.
bool is_status_error(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied;
}

FetchResult::Failure failure_of(QNetworkReply::NetworkError error)
{
    using Failure = FetchResult::Failure;
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return Failure::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return Failure::Refused;
    case QNetworkReply::RemoteHostClosedError:
        return Failure::ConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return Failure::Certificate;
    case QNetworkReply::TimeoutError:
        return Failure::Deadline;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return Failure::Network;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return Failure::Redirects;
    default:
        break;
    }
    // Qt keeps its proxy codes in one block, so a range covers them:
    // ProxyAuthenticationRequiredError lies inside it and gives Proxy. NoError, possible here when
    // a reply has no status, falls through to Other.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return Failure::Proxy;
    return Failure::Other;
}

FetchResult answer_of(const QNetworkReply& reply)
{
    FetchResult result;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.toInt();
    const QNetworkReply::NetworkError error = reply.error();
    // A status alone does not make an answer: 404 with ContentNotFoundError goes on to BadStatus,
    // but 200 with RemoteHostClosedError is a failure, since the body may be cut short.
    if (!status.isValid() || (error != QNetworkReply::NoError && !(result.status >= 400 && is_status_error(error)))) {
        result.error = reply.errorString();
        result.failure = failure_of(error);
        return result;
    }
    result.outcome = result.status == 200 ? FetchResult::Outcome::Page : FetchResult::Outcome::BadStatus;
    return result;
}

} // namespace

ScheduleFetcher::ScheduleFetcher(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    deadline_timer_.setSingleShot(true);
    connect(&deadline_timer_, &QTimer::timeout, this,
            [this] { fail(FetchResult::Failure::Deadline, QStringLiteral("deadline passed")); });
}

ScheduleFetcher::~ScheduleFetcher()
{
    abort();
}

void ScheduleFetcher::set_deadline(std::chrono::milliseconds deadline)
{
    // A request already under way keeps the deadline it was started with.
    deadline_ = deadline;
}

void ScheduleFetcher::set_body_cap(qint64 bytes)
{
    body_cap_ = bytes;
}

void ScheduleFetcher::start(const QUrl& url)
{
    abort();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ScheduleFetcher::take_body);
    // The slot needs the reply it was connected for, because reply_ may point to another one by
    // the time the two are compared.
    QNetworkReply* const reply = reply_;
    connect(reply_, &QNetworkReply::finished, this, [this, reply] { on_reply_finished(reply); });
    deadline_timer_.start(deadline_);
}

void ScheduleFetcher::abort()
{
    deadline_timer_.stop();
    body_.clear();
    if (!reply_)
        return;
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    // QNetworkReply::abort() emits finished(), so the slots are disconnected first; otherwise
    // on_reply_finished would run for an abandoned request.
    reply->disconnect(this);
    reply->abort();
    // This may run inside one of the reply's own signals, where deleting it at once would pull it
    // from under Qt.
    reply->deleteLater();
}

void ScheduleFetcher::take_body()
{
    // Read as it comes, so the cap counts the bytes after Qt has decompressed them.
    body_ += reply_->readAll();
    // A body of exactly body_cap_ bytes still passes; one byte more fails.
    if (body_.size() > body_cap_)
        fail(FetchResult::Failure::BodyCap, QStringLiteral("body over %1 bytes").arg(body_cap_));
}

void ScheduleFetcher::on_reply_finished(QNetworkReply* reply)
{
    take_body();
    // The cap may have ended this request already, and a slot of finished() may have started the next one:
    // that one is not this reply's to answer for.
    if (reply_ != reply)
        return;
    FetchResult result = answer_of(*reply_);
    const QByteArray content_type = reply_->rawHeader("Content-Type");
    if (result.outcome == FetchResult::Outcome::BadStatus)
        result.retry_after = reply_->rawHeader("Retry-After");
    // abort() clears body_ and lets go of the reply, so the body and the headers are taken out
    // before it.
    const QByteArray body = std::exchange(body_, {});
    abort();
    if (result.outcome == FetchResult::Outcome::Page)
        result.page_utf8 = decode_page(body, content_type);
    emit finished(result);
}

void ScheduleFetcher::fail(FetchResult::Failure failure, const QString& reason)
{
    FetchResult result;
    result.error = reason;
    result.failure = failure;
    // Until headers have come the attribute is invalid, and toInt() gives 0. It must be read
    // before abort() drops the reply.
    if (reply_)
        result.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    abort();
    emit finished(result);
}

} // namespace ostrel
