#pragma once
// An update feed on 127.0.0.1 (a free port): a bare HTTP server that answers each path as the test set it
// up, signed with a key pair made for the test, and records the paths asked for.
#include <sodium.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/updates/UpdateFeed.h"

namespace qv::test {

/// An Ed25519 key pair made for one test.
struct FeedKeys {
    UpdateSigningKey publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};

    FeedKeys() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }
    /// The detached signature over `bytes`: 64 raw bytes.
    QByteArray sign(const QByteArray& bytes) const {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()), secretKey.data());
        return signature;
    }
};

class LoopbackFeed {
public:
    struct Answer {
        enum class Framing {
            contentLength,  // the body's true length, then close
            closeDelimited, // no length: the body ends when the connection closes
            cutShort,       // a length 100 bytes longer than the body, then close
            silent,         // reads the request and never answers
            stalls,         // the head and half the body, then nothing while the connection stays open
        };
        int status = 200;
        QByteArray body;
        Framing framing = Framing::contentLength;
    };

    /// The paths asked for, in order.
    std::vector<std::string> requests;
    /// What each path answers; any other path answers 404.
    std::map<std::string, Answer> answers;
    /// Called with each path as it is asked for, before its answer is written.
    std::function<void(const std::string&)> onRequest;

    LoopbackFeed() {
        if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString address(const std::string& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()) + QString::fromStdString(path);
    }

    /// `document` at `path`, its signature by `keys` beside it.
    void publish(const std::string& path, const QByteArray& document, const FeedKeys& keys) {
        answers[path] = {200, document};
        answers[path + ".sig"] = {200, keys.sign(document)};
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            *head += socket->readAll();
            const auto end = head->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> line = head->left(head->indexOf("\r\n")).split(' ');
            const std::string path = line.size() > 1 ? line[1].toStdString() : std::string();
            head->clear();
            requests.push_back(path);
            if (onRequest) onRequest(path);
            const auto found = answers.find(path);
            const Answer answer = found != answers.end() ? found->second : Answer{404, "not here"};
            reply(*socket, answer);
        });
    }

    static void reply(QTcpSocket& socket, const Answer& answer) {
        using F = Answer::Framing;
        if (answer.framing == F::silent) return;
        if (answer.framing == F::stalls) {
            socket.write("HTTP/1.1 " + QByteArray::number(answer.status) +
                         " Feed\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" +
                         answer.body.left(answer.body.size() / 2));
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Feed\r\nConnection: close\r\n";
        if (answer.framing == F::contentLength)
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (answer.framing == F::cutShort)
            out += "Content-Length: " + QByteArray::number(answer.body.size() + 100) + "\r\n";
        out += "\r\n" + answer.body;
        socket.write(out);
        socket.disconnectFromHost();
    }

    QTcpServer server_;
};

} // namespace qv::test
