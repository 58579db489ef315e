#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// What the test server does with one request.
struct TTestAnswer
{
    enum class TKind
    {
        Reply,      // status line, headers, body, then close
        HangUp,     // closes the connection without a word
        Truncated,  // breaks off a reply in the middle of its body
        NeverReply, // keeps the connection open and stays silent
        Stalled     // sends the status line and headers, then stays silent
    };

    TKind Kind = TKind::Reply;
    int Status = 200;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers; // sent besides the ones every reply has

    static TTestAnswer Json(const QByteArray& body, int status = 200,
                            const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return {TKind::Reply, status, body, headers};
    }
    static TTestAnswer HangUp() { return {TKind::HangUp, 0, {}, {}}; }
    static TTestAnswer Truncated() { return {TKind::Truncated, 200, {}, {}}; }
    static TTestAnswer NeverReply() { return {TKind::NeverReply, 0, {}, {}}; }
    static TTestAnswer Stalled() { return {TKind::Stalled, 200, {}, {}}; }
};

struct TRecordedRequest
{
    QByteArray RequestLine;
    QList<QPair<QByteArray, QByteArray>> Headers;

    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& [headerName, value] : Headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    // The headers among `names`, in the order they were sent.
    QList<QByteArray> OrderOf(const QList<QByteArray>& names) const
    {
        QList<QByteArray> order;
        for (const auto& header : Headers) {
            if (names.contains(header.first))
                order.append(header.first);
        }
        return order;
    }
};

enum class TTestScheme
{
    Http,
    Https
};

// A self-signed certificate for 127.0.0.1, valid 2000 to 2100, made for these tests only with
// openssl (EC P-256, subjectAltName IP:127.0.0.1, CA:TRUE).
inline QSslCertificate TestCertificate()
{
    return QSslCertificate("-----BEGIN CERTIFICATE-----\n"
                           "MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w\n"
                           "LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM\n"
                           "CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABGvrJAu4T5XekU73\n"
                           "+qy1UaDb0QLnk6JbEbSs3kR/Sfxaze0AaEc5KlYinJsYB4vWW2ESCor8yXBb+KqA\n"
                           "XxEKbcijQzBBMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zAdBgNV\n"
                           "HQ4EFgQUmVJTiY1J0pL+bYYQquUeI7LCptgwCgYIKoZIzj0EAwIDSAAwRQIgDwfQ\n"
                           "parQeMZQucZj9OFPjUHMW3Bl7o74t6bjWE1f7GkCIQDp9BzVRdJ6s63aEspsgau9\n"
                           "yE9wqvwyDWoZIJTl+Dva+w==\n"
                           "-----END CERTIFICATE-----\n");
}

inline QSslKey TestCertificateKey()
{
    return QSslKey("-----BEGIN PRIVATE KEY-----\n"
                   "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQguBCoTRoKn3YmaqL+\n"
                   "DuSv9DvcyHdOnPO2WdQD9dLPVpyhRANCAARr6yQLuE+V3pFO9/qstVGg29EC55Oi\n"
                   "WxG0rN5Ef0n8Ws3tAGhHOSpWIpybGAeL1lthEgqK/MlwW/iqgF8RCm3I\n"
                   "-----END PRIVATE KEY-----\n",
                   QSsl::Ec);
}

// Makes every request of this process trust the test certificate, as if it were installed.
inline void TrustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(TestCertificate());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// An HTTP/1.1 server on 127.0.0.1, plain or with the test certificate, that records every
// request's headers in order and answers from a queue of answers, then with the fallback
// answer. Lives on the test's thread.
class TTestServer
{
public:
    explicit TTestServer(TTestScheme scheme = TTestScheme::Http) : FScheme(scheme)
    {
        if (scheme == TTestScheme::Https) {
            auto server = std::make_unique<QSslServer>();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(TestCertificate());
            configuration.setPrivateKey(TestCertificateKey());
            server->setSslConfiguration(configuration);
            FServer = std::move(server);
        } else {
            FServer = std::make_unique<QTcpServer>();
        }
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, FServer.get(),
                         [this] { Accept(); });
        FServer->listen(QHostAddress::LocalHost);
    }

    QString Url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/api.init.php")
            .arg(FScheme == TTestScheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(FServer->serverPort());
    }

    void Queue(const TTestAnswer& answer) { FQueue.append(answer); }
    void SetFallback(const TTestAnswer& answer) { FFallback = answer; }
    const QList<TRecordedRequest>& Requests() const { return FRequests; }

private:
    void Accept()
    {
        while (QTcpSocket* socket = FServer->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Record(buffer->left(end));
                buffer->remove(0, end + 4);
                Answer(socket, FQueue.isEmpty() ? FFallback : FQueue.takeFirst());
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Record(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        TRecordedRequest request{lines.value(0).trimmed(), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.Headers.append(
                    {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        FRequests.append(request);
    }

    static void Answer(QTcpSocket* socket, const TTestAnswer& answer)
    {
        switch (answer.Kind) {
        case TTestAnswer::TKind::Reply: {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) +
                              " Status\r\nContent-Type: text/plain; charset=iso-8859-1\r\n";
            for (const auto& [name, value] : answer.Headers)
                head += name + ": " + value + "\r\n";
            socket->write(head + "Content-Length: " + QByteArray::number(answer.Body.size()) +
                          "\r\nConnection: close\r\n\r\n" + answer.Body);
            socket->disconnectFromHost();
            break;
        }
        case TTestAnswer::TKind::Stalled:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
            break;
        case TTestAnswer::TKind::Truncated:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"update\":");
            socket->disconnectFromHost();
            break;
        case TTestAnswer::TKind::HangUp:
            socket->abort();
            socket->deleteLater();
            break;
        case TTestAnswer::TKind::NeverReply:
            break;
        }
    }

    TTestScheme FScheme;
    std::unique_ptr<QTcpServer> FServer;
    QList<TTestAnswer> FQueue;
    TTestAnswer FFallback = TTestAnswer::Json("{}");
    QList<TRecordedRequest> FRequests;
};
