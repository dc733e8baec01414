#include "support/https_server.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

constexpr qint64 kFillerChunk = 64 * 1024;

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh self-signed certificate; the files live only until it is read into memory.
Identity make_identity()
{
    QTemporaryDir dir;
    const QString key_path = dir.filePath(QStringLiteral("key.pem"));
    const QString certificate_path = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                   key_path, "-out", certificate_path});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl could not make a test certificate: " << openssl.errorString().toStdString() << " "
                      << openssl.readAllStandardError().toStdString();
        return Identity();
    }
    const Identity identity{QSslCertificate(read_file(certificate_path), QSsl::Pem),
                            QSslKey(read_file(key_path), QSsl::Ec)};
    if (identity.certificate.isNull() || identity.key.isNull())
        ADD_FAILURE() << "the test certificate or key did not load";
    return identity;
}

const Identity& identity(bool trusted)
{
    if (trusted) {
        static const Identity trusted_identity = make_identity();
        return trusted_identity;
    }
    static const Identity untrusted_identity = make_identity();
    return untrusted_identity;
}

RecordedRequest parse_request(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    RecordedRequest request{request_line.value(0), request_line.value(1), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
    }
    return request;
}

QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray response_head(const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason_phrase(response.status) + "\r\n";
    bool has_length = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        has_length = has_length || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!has_length && !response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// One connection: reads one request head, sends the scripted response, closes.
class Exchange : public QObject {
public:
    Exchange(QTcpSocket* socket, std::function<Response(const RecordedRequest&)> answer)
        : QObject(socket), socket_(socket), answer_(std::move(answer))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Exchange::read_request);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(&pump_, &QTimer::timeout, this, &Exchange::pump);
        read_request();
    }

private:
    void read_request()
    {
        received_ += socket_->readAll();
        const qsizetype end = received_.indexOf("\r\n\r\n");
        if (answered_ || end < 0)
            return;
        answered_ = true;
        send(answer_(parse_request(received_.first(end))));
    }

    void send(const Response& response)
    {
        socket_->write(response_head(response));
        rest_ = response.body;
        drip_bytes_ = response.drip_bytes;
        endless_ = response.endless;
        if (drip_bytes_ > 0) {
            pump_.start(response.drip_interval);
        } else {
            socket_->write(std::exchange(rest_, {}));
            if (endless_)
                pump_.start(1);
            else
                socket_->disconnectFromHost(); // after the buffered bytes are out
        }
    }

    void pump()
    {
        if (drip_bytes_ == 0) {
            // Endless at full speed, but never more than one chunk queued, so memory stays flat.
            if (socket_->bytesToWrite() < kFillerChunk)
                socket_->write(QByteArray(kFillerChunk, 'x'));
            return;
        }
        QByteArray chunk = rest_.first(std::min<qsizetype>(drip_bytes_, rest_.size()));
        rest_.remove(0, chunk.size());
        if (endless_)
            chunk += QByteArray(drip_bytes_ - chunk.size(), 'x');
        socket_->write(chunk);
        if (rest_.isEmpty() && !endless_) {
            pump_.stop();
            socket_->disconnectFromHost();
        }
    }

    QTcpSocket* socket_;
    std::function<Response(const RecordedRequest&)> answer_;
    QByteArray received_;
    bool answered_ = false;
    QByteArray rest_;
    int drip_bytes_ = 0;
    bool endless_ = false;
    QTimer pump_;
};

} // namespace

Response Response::page(const QByteArray& body, const QByteArray& content_type)
{
    return Response{200, {{"Content-Type", content_type}}, body};
}

Response Response::redirect(const QByteArray& location, int status)
{
    return Response{status, {{"Location", location}}, {}};
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpsServer::HttpsServer(Transport transport) : transport_(transport)
{
    if (transport == Transport::PlainHttp) {
        server_ = new QTcpServer(this);
    } else {
        const Identity& own = identity(transport == Transport::TrustedTls);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(own.certificate);
        tls.setPrivateKey(own.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto* server = new QSslServer(this);
        server->setSslConfiguration(tls);
        server_ = server;
        if (transport == Transport::TrustedTls)
            trust_test_certificate();
    }
    const auto take_connections = [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection())
            new Exchange(socket, [this](const RecordedRequest& request) { return answer(request); });
    };
    // QSslServer emits newConnection on arrival but queues the socket only once its handshake is done,
    // which pendingConnectionAvailable announces.
    connect(server_, &QTcpServer::newConnection, this, take_connections);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, take_connections);
    if (!server_->listen(QHostAddress::LocalHost))
        ADD_FAILURE() << "test server cannot listen: " << server_->errorString().toStdString();
}

HttpsServer::~HttpsServer()
{
    // Sockets are children of the listening server: deleting it closes every connection while this object is whole.
    server_->close();
    delete server_;
}

quint16 HttpsServer::port() const
{
    return server_->serverPort();
}

QString HttpsServer::base_url() const
{
    const QString scheme = transport_ == Transport::PlainHttp ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
}

void HttpsServer::set_response(const QByteArray& path, const Response& response)
{
    responses_.insert(path, response);
}

void HttpsServer::trust_test_certificate()
{
    static bool trusted = false;
    if (std::exchange(trusted, true))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(identity(true).certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

Response HttpsServer::answer(const RecordedRequest& request)
{
    requests_.append(request);
    const qsizetype query = request.target.indexOf('?');
    const QByteArray path = query < 0 ? request.target : request.target.first(query);
    const auto found = responses_.constFind(path);
    return found != responses_.constEnd() ? *found : Response{404, {}, "no response set for " + path};
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace ostrel::testing
