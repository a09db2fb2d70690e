#include "control/hosts/HttpConnection.h"

#include <QTcpSocket>
#include <QTimerEvent>

#include <sys/socket.h>

#include "control/hosts/HttpWire.h"

namespace qv {

HttpConnection::HttpConnection(QTcpSocket* socket, std::chrono::milliseconds idle, std::chrono::milliseconds headTime,
                               QObject* parent)
    : QObject(parent), socket_(socket), idleTime_(idle) {
    socket_->setParent(this);
    // Not restarted by what arrives: a peer that sends a byte now and then holds no connection for longer.
    headTime_.start(int(headTime.count()), this);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readSome(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { close(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { replyWritten(); });
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::timerEvent(QTimerEvent* event) {
    if (event->timerId() == idle_.timerId()) {
        idle_.stop();
        drop();
    } else if (event->timerId() == headTime_.timerId()) {
        headTime_.stop();
        if (phase_ == Phase::head) drop();
    } else {
        QObject::timerEvent(event);
    }
}

void HttpConnection::restartIdle() { idle_.start(int(idleTime_.count()), this); }

void HttpConnection::start(Step onHead, Step onRequest) {
    onHead_ = std::move(onHead);
    onRequest_ = std::move(onRequest);
    restartIdle();
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        // Gone between the accept and now: whatever it sent is read, and nothing more comes.
        readSome();
        if (phase_ == Phase::head || phase_ == Phase::body) close();
        return;
    }
    readSome();
}

void HttpConnection::readSome() {
    if (phase_ == Phase::replied) {
        // After the reply: drained and dropped, and it does not hold the connection open any longer.
        socket_->readAll();
        return;
    }
    if (phase_ == Phase::closed) return;
    restartIdle();
    char chunk[http::kReadChunk];
    while (phase_ == Phase::head || phase_ == Phase::body) {
        const qint64 n = socket_->read(chunk, qint64(sizeof chunk));
        if (n <= 0) return;
        const std::size_t searched = buffer_.size();
        buffer_.append(chunk, std::size_t(n));
        if (phase_ == Phase::head) {
            const auto end = http::findHeadEnd(buffer_, searched >= 3 ? searched - 3 : 0);
            if (!end) {
                if (!http::headMayEndWithinLimit(buffer_)) drop();
                continue;
            }
            if (*end > http::kHeadLimit) return drop();
            bodyStart_ = *end + 4;
            head_ = std::string(http::headText(std::string_view(buffer_).substr(0, *end)));
            takeHead();
        } else {
            takeBody();
        }
    }
}

void HttpConnection::takeHead() {
    headTime_.stop();
    phase_ = Phase::body;
    bodyLength_ = std::string::npos; // until the owner says
    if (onHead_) onHead_(*this);
    if (phase_ == Phase::body && bodyLength_ == std::string::npos) phase_ = Phase::replied; // nothing asked
}

void HttpConnection::readBody(std::size_t length) {
    if (phase_ != Phase::body) return;
    bodyLength_ = length;
    takeBody();
}

void HttpConnection::takeBody() {
    if (bodyLength_ == std::string::npos || buffer_.size() - bodyStart_ < bodyLength_) return;
    body_ = buffer_.substr(bodyStart_, bodyLength_); // anything beyond is not read
    buffer_.clear();
    phase_ = Phase::replied; // the owner's reply or drop follows
    if (onRequest_) onRequest_(*this);
}

void HttpConnection::reply(const std::string& bytes) {
    if (phase_ == Phase::closed) return;
    phase_ = Phase::replied;
    buffer_.clear();
    restartIdle(); // now bounds the wait for the peer to take the reply and close
    socket_->write(bytes.data(), qint64(bytes.size()));
    // Out now rather than on a later turn: Qt closes a socket whose peer has stopped sending as soon as
    // it sees the end, and a reply still queued then would be lost.
    socket_->flush();
    replyWritten();
    emit replied();
}

void HttpConnection::replyWritten() {
    if (phase_ != Phase::replied || sendingShut_ || socket_->bytesToWrite() > 0) return;
    sendingShut_ = true; // once: the reply's own write and the socket's report of it both come here
    // The reply is out: the end of our sending side, and the peer closes once it has read it.
    const auto fd = socket_->socketDescriptor();
    if (fd >= 0) ::shutdown(int(fd), SHUT_WR);
}

void HttpConnection::readArrived() {
    // Does not wait: takes what the system holds now, and readyRead runs readSome at once.
    if (phase_ == Phase::head || phase_ == Phase::body) socket_->waitForReadyRead(0);
}

void HttpConnection::drop() {
    if (phase_ == Phase::closed) return;

    socket_->abort();
    close();
}

void HttpConnection::close() {
    if (phase_ == Phase::closed) return;
    phase_ = Phase::closed;
    idle_.stop();
    headTime_.stop();
    buffer_.clear();
    emit finished();
    deleteLater();
}

} // namespace qv
