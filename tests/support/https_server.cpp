// SPDX-License-Identifier: MIT
#include "support/https_server.h"

#include <QDateTime>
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

// Runs an HTTP or TLS server with scripted answers, for tests of a network client. The helpers
// make certificates by running openssl in temporary directories, and function-local statics keep
// them for the life of the process. HttpsServer picks the identity for its transport, listens, and
// gives each socket to an Exchange. The Exchange collects bytes up to the blank line, asks
// HttpsServer::answer for a Response, and writes it at once or on timer ticks. When the socket
// disconnects it calls back into connection_ended, which keeps the counters.
constexpr qint64 kFillerChunk = 64 * 1024;

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// An unreadable file gives the same empty result as an empty one; load_identity then ends up with
// a null certificate or key and reports it.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. Writing no bytes succeeds and still creates the file, which
// issue() needs for its empty index.txt.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An EC key, matching the QSsl::Ec that load_identity asks for. "-nodes" leaves it unencrypted, so
// no passphrase is needed to load it.
const QStringList kNewKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// Blocks until openssl ends, for at most 60 seconds. Arguments name files relative to dir, which
// is the working directory. A failure is recorded in the running test and returned as false, so
// that callers fall back to an empty Identity.
bool run_openssl(const QStringList& arguments, const QTemporaryDir& dir)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started; the exit code means
    // something only after a normal exit.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.value(0).toStdString()
                      << " failed: " << openssl.errorString().toStdString() << " "
                      << openssl.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// The key and certificate that openssl left in dir; the files live only until they are read into memory.
Identity load_identity(const QTemporaryDir& dir)
{
    const Identity identity{QSslCertificate(read_file(dir.filePath(QStringLiteral("certificate.pem"))), QSsl::Pem),
                            QSslKey(read_file(dir.filePath(QStringLiteral("key.pem"))), QSsl::Ec)};
    if (identity.certificate.isNull() || identity.key.isNull())
        ADD_FAILURE() << "a test certificate or key did not load";
    return identity;
}

// Each extension becomes its own "-addext" pair. The temporary directory goes away on return,
// after load_identity has read both files.
Identity make_self_signed(const QString& subject, const QStringList& extensions)
{
    QTemporaryDir dir;
    QStringList arguments =
        QStringList{"req", "-x509"} + kNewKey +
        QStringList{"-days", "2", "-subj", subject, "-keyout", "key.pem", "-out", "certificate.pem"};
    for (const QString& extension : extensions)
        arguments += {"-addext", extension};
    return run_openssl(arguments, dir) ? load_identity(dir) : Identity();
}

// A fresh self-signed certificate.
Identity make_identity()
{
    return make_self_signed(QStringLiteral("/CN=localhost"), {"subjectAltName=IP:127.0.0.1,DNS:localhost"});
}

// Made once per process, so that the certificate issue() signs with is the very one
// trust_test_authority() adds. CA:TRUE and keyCertSign are what let a verifier accept certificates
// signed by it.
const Identity& authority()
{
    static const Identity ca = make_self_signed(QStringLiteral("/CN=Ostrel test authority"),
                                                {"basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign"});
    return ca;
}

// The trailing Z means UTC, hence the conversion first: midnight UTC on 1 January 2020 becomes
// "20200101000000Z".
QString openssl_time(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + u'Z';
}

// A certificate from the test authority for subject_alt_name, valid from start to end: "openssl ca" takes any dates.
Identity issue(const QByteArray& subject_alt_name, const QDateTime& start, const QDateTime& end)
{
    QTemporaryDir dir;
    const auto file = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    // "openssl ca" keeps its state in files, so the database and serial named here must exist
    // before it runs. The policy asks only for a common name, which the request's subject
    // supplies.
    const QByteArray ca_config = "[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nnew_certs_dir = .\n"
                                 "serial = serial\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n";
    if (!write_file(file("ca.cnf"), ca_config) || !write_file(file("index.txt"), {}) ||
        !write_file(file("serial"), "01\n") ||
        !write_file(file("ext.cnf"), "subjectAltName=" + subject_alt_name + "\n") ||
        !write_file(file("ca.pem"), authority().certificate.toPem()) ||
        !write_file(file("ca-key.pem"), authority().key.toPem())) {
        ADD_FAILURE() << "cannot write the files to issue a test certificate";
        return Identity();
    }
    // The request comes first because the second command signs it; && skips the signing if it
    // failed. "-batch" keeps openssl from waiting for a confirmation, and the alternative names
    // come from ext.cnf.
    const bool issued =
        run_openssl(QStringList{"req", "-new"} + kNewKey +
                        QStringList{"-subj", "/CN=Ostrel test server", "-keyout", "key.pem", "-out", "request.pem"},
                    dir) &&
        run_openssl({"ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca-key.pem", "-in",
                     "request.pem", "-out", "certificate.pem", "-startdate", openssl_time(start), "-enddate",
                     openssl_time(end), "-extfile", "ext.cnf"},
                    dir);
    return issued ? load_identity(dir) : Identity();
}

// Each certificate is made on the first call for its transport and reused by later servers, so the
// dates count from that first call. A failed attempt is kept as well: the static then holds an
// empty Identity.
const Identity& identity(HttpsServer::Transport transport)
{
    using Transport = HttpsServer::Transport;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (transport) {
    case Transport::UntrustedTls: {
        static const Identity untrusted_identity = make_identity();
        return untrusted_identity;
    }
    case Transport::CaSignedTls: {
        // Starting a day back leaves room for clock differences.
        static const Identity sound = issue("IP:127.0.0.1,DNS:localhost", now.addDays(-1), now.addDays(2));
        return sound;
    }
    case Transport::ExpiredTls: {
        static const Identity expired =
            issue("IP:127.0.0.1,DNS:localhost", QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                  QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC));
        return expired;
    }
    case Transport::OtherHostTls: {
        static const Identity other_host = issue("DNS:other.example", now.addDays(-1), now.addDays(2));
        return other_host;
    }
    default: {
        static const Identity trusted_identity = make_identity();
        return trusted_identity;
    }
    }
}

bool is_ca_signed(HttpsServer::Transport transport)
{
    using Transport = HttpsServer::Transport;
    return transport == Transport::CaSignedTls || transport == Transport::ExpiredTls ||
           transport == Transport::OtherHostTls;
}

// Takes the head without its closing blank line. "GET /a?b=1 HTTP/1.1" gives the method "GET" and
// the target "/a?b=1"; the version is dropped. Missing parts come out empty, and received_at is
// left for answer() to fill in.
RecordedRequest parse_request(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    RecordedRequest request{request_line.value(0), request_line.value(1), {}, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
    }
    return request;
}

// Codes not listed still get a well-formed status line, such as "HTTP/1.1 503 Status".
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

// An endless body without chunks gets neither a length nor a framing header, so the client has to
// read until the connection closes. A Content-Length among the scripted headers is sent as it
// stands, even if it differs from the body size.
QByteArray response_head(const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason_phrase(response.status) + "\r\n";
    bool has_length = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        has_length = has_length || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!has_length && !response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// The size is in hexadecimal: 26 bytes are announced as "1a". Empty data gives nothing at all,
// because a chunk of size zero would end the body.
QByteArray chunk_of(const QByteArray& data)
{
    return data.isEmpty() ? QByteArray() : QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// One connection: reads one request head, sends the scripted response, closes. Reports its end, and whether the
// client ended it before the whole answer was out.
class Exchange : public QObject {
public:
    Exchange(QTcpSocket* socket, std::function<Response(const RecordedRequest&)> answer,
             std::function<void(bool by_client)> ended)
        : QObject(socket), socket_(socket), answer_(std::move(answer)), ended_(std::move(ended))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Exchange::read_request);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            // The pump stops first so that it cannot write to a closed socket. The socket is
            // emitting this signal and owns this object, so its deletion must wait for the event
            // loop.
            pump_.stop();
            ended_(!all_sent_);
            socket_->deleteLater();
        });
        connect(&pump_, &QTimer::timeout, this, &Exchange::pump);
        // Bytes that arrived before the connections above were made would raise no further
        // readyRead, so they are looked at now.
        read_request();
    }

private:
    void finish()
    {
        // Set before disconnecting, since the disconnected handler reads it to tell a finished
        // answer from one the client cut short. An endless answer never gets here.
        all_sent_ = true;
        socket_->disconnectFromHost(); // after the buffered bytes are out
    }

    // May run many times for one head, as it can arrive in pieces. Once answered_ is set, further
    // bytes are collected but start no second answer.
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
        chunked_ = response.chunked;
        endless_ = response.endless;
        drip_bytes_ = response.drip_bytes;
        // The body forms one chunk. The closing zero chunk is added only when no filler is to
        // follow, as nothing may come after it.
        rest_ = chunked_ ? chunk_of(response.body) : response.body;
        if (chunked_ && !endless_)
            rest_ += "0\r\n\r\n";
        // A dripped head is put in front of rest_ and shares the body's pace; otherwise it goes
        // out at once, even if the body drips.
        if (drip_bytes_ > 0 && response.drip_head)
            rest_.prepend(response_head(response));
        else
            socket_->write(response_head(response));
        if (drip_bytes_ > 0) {
            pump_.start(response.drip_interval);
        } else {
            socket_->write(std::exchange(rest_, {}));
            if (endless_)
                pump_.start(1);
            else
                finish();
        }
    }

    QByteArray filler(qsizetype size) const
    {
        const QByteArray bytes(size, 'x');
        return chunked_ ? chunk_of(bytes) : bytes;
    }

    // One timer tick. Without drip_bytes_ it tops up the endless filler; with it, it sends the
    // next slice of rest_. For 25 bytes and drip_bytes_ 10, the ticks send 10, 10 and 5, and the
    // last one finishes.
    void pump()
    {
        if (drip_bytes_ == 0) {
            // Endless at full speed, but never more than one chunk queued, so memory stays flat.
            if (socket_->bytesToWrite() < kFillerChunk)
                socket_->write(filler(kFillerChunk));
            return;
        }
        // Refilled before the slice is cut, so an endless drip never sends a short slice. With
        // chunked framing the filler is a whole chunk, and slices may cut through its size line.
        if (endless_ && rest_.size() < drip_bytes_)
            rest_ += filler(std::max(drip_bytes_, 1024));
        const QByteArray chunk = rest_.first(std::min<qsizetype>(drip_bytes_, rest_.size()));
        rest_.remove(0, chunk.size());
        socket_->write(chunk);
        if (rest_.isEmpty() && !endless_) {
            pump_.stop();
            finish();
        }
    }

    QTcpSocket* socket_;
    std::function<Response(const RecordedRequest&)> answer_;
    std::function<void(bool by_client)> ended_;
    bool all_sent_ = false;
    QByteArray received_;
    bool answered_ = false;
    QByteArray rest_;
    int drip_bytes_ = 0;
    bool endless_ = false;
    bool chunked_ = false;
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

// If a name was sent more than once, the first value is returned.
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
        const Identity& own = identity(transport);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(own.certificate);
        tls.setPrivateKey(own.key);
        // The server asks for no client certificate; the client's check of the server is not
        // affected.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto* server = new QSslServer(this);
        server->setSslConfiguration(tls);
        server_ = server;
        if (transport == Transport::TrustedTls)
            trust_test_certificate();
        if (is_ca_signed(transport))
            trust_test_authority();
    }
    // Loops because one signal can stand for several waiting sockets. An empty queue returns null,
    // so it does no harm that two signals lead here.
    const auto take_connections = [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++open_connections_;
            new Exchange(
                socket, [this](const RecordedRequest& request) { return answer(request); },
                [this](bool by_client) { connection_ended(by_client); });
        }
    };
    // QSslServer emits newConnection on arrival but queues the socket only once its handshake is done,
    // which pendingConnectionAvailable announces.
    connect(server_, &QTcpServer::newConnection, this, take_connections);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, take_connections);
    // No port is given, so the system picks a free one, which port() reports.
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

// The last response also goes into responses_, where answer() finds it once the turns are used up.
// An empty list changes nothing, as it has no last response to repeat.
void HttpsServer::set_responses(const QByteArray& path, const QList<Response>& responses)
{
    if (responses.isEmpty())
        return;
    responses_.insert(path, responses.back());
    turns_.insert(path, responses);
}

void HttpsServer::trust_test_certificate()
{
    static bool trusted = false;
    // The exchange marks the work as done and tells whether it already was, so the certificate is
    // added once per process.
    if (std::exchange(trusted, true))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(identity(Transport::TrustedTls).certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpsServer::trust_test_authority()
{
    static bool trusted = false;
    if (std::exchange(trusted, true))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(authority().certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpsServer::connection_ended(bool by_client)
{
    // Both counters are updated before the signal, so a slot that reads them sees this connection
    // already counted.
    --open_connections_;
    if (by_client) {
        ++closed_by_client_;
        emit client_closed();
    }
}

// Makes the certificate if no TrustedTls server has needed it yet, but does not make this process
// trust it.
QByteArray HttpsServer::test_certificate_pem()
{
    return identity(Transport::TrustedTls).certificate.toPem();
}

Response HttpsServer::answer(const RecordedRequest& request)
{
    // Recorded before the lookup, so requests that end in a 404 are listed too.
    requests_.append(request);
    requests_.back().received_at = std::chrono::steady_clock::now();
    const qsizetype mark = request.target.indexOf('?');
    for (const QByteArray& key : {request.target, mark < 0 ? request.target : request.target.first(mark)}) {
        // The last turn is never taken here. With A and B set, the first request takes A, which
        // leaves one entry; later requests fall through to responses_, which holds B.
        if (auto turns = turns_.find(key); turns != turns_.end() && turns->size() > 1)
            return turns->takeFirst();
    }
    if (const auto whole = responses_.constFind(request.target); whole != responses_.constEnd())
        return *whole;
    const qsizetype query = request.target.indexOf('?');
    const QByteArray path = query < 0 ? request.target : request.target.first(query);
    const auto found = responses_.constFind(path);
    return found != responses_.constEnd() ? *found : Response{404, {}, "no response set for " + path};
}

QByteArray gzip(const QByteArray& data)
{
    QProcess gzip;
    // "-n" leaves the name and time out of the gzip header, so that equal input gives equal bytes.
    gzip.start(QStringLiteral("gzip"), {"-c", "-n"});
    gzip.write(data);
    // gzip reads to the end of its input; with the channel left open it would wait until the
    // timeout.
    gzip.closeWriteChannel();
    if (!gzip.waitForFinished(30000) || gzip.exitCode() != 0)
        return {};
    return gzip.readAllStandardOutput();
}

// The port is read while probe still listens; probe is destroyed on return, which releases it.
quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace ostrel::testing
