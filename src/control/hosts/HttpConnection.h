#pragma once
// HttpConnection: one accepted LAN connection, read on the main thread through Qt's event loop (nothing
// blocks). It takes bytes in reads of at most 64 KiB until the head's blank line, gives the head to its
// owner, reads exactly the body the owner asks for, gives the request, writes one reply and closes. A
// head over the limit, a head not whole in its time from the accept (however its bytes trickle), a peer
// that leaves early and a connection idle too long are closed without reply.
// After a reply the connection stops sending, reads and drops whatever the peer still sends until the
// peer closes (bounded by the idle time), so an early reply is not lost to a reset.
//
// Threads: main thread.
#include <QBasicTimer>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

class QTcpSocket;

namespace qv {

class HttpConnection final : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(HttpConnection&)>;

    /// Takes `socket` over (it becomes a child); `idle` bounds the time between two reads, `headTime` the
    /// time from now until the head is whole.
    HttpConnection(QTcpSocket* socket, std::chrono::milliseconds idle, std::chrono::milliseconds headTime,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

    /// `onHead`: the head arrived; the owner replies, drops, or asks for the body with readBody(). Without
    /// either the connection waits for nothing more and is closed by the idle timer. `onRequest`: the body
    /// asked for has arrived; the owner replies or drops.
    void start(Step onHead, Step onRequest);

    /// The head's text (before the blank line): its bytes when they are UTF-8, else empty.
    const std::string& head() const { return head_; }
    /// The body: exactly the length asked for.
    const std::string& body() const { return body_; }

    /// From onHead: read a body of `length` bytes (0: none) and then call onRequest.
    void readBody(std::size_t length);
    /// Writes `bytes` as the one reply and closes.
    void reply(const std::string& bytes);
    /// Closes at once, with no reply.
    void drop();
    /// Reads now what has arrived without waiting for the event loop's turn (a head, and on from there).
    void readArrived();

signals:
    /// The reply is on its way (reply() ran); the connection stays until the peer has taken it and closed.
    void replied();
    /// The connection is closed; it deletes itself on the next turn of the event loop.
    void finished();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Phase { head, body, replied, closed };

    void readSome();
    void takeHead();
    void takeBody();
    void replyWritten();
    void close();

    QTcpSocket* socket_;
    void restartIdle();

    // Timers of the connection itself rather than timer objects: a companion opens one connection a request.
    QBasicTimer idle_;
    QBasicTimer headTime_;
    std::chrono::milliseconds idleTime_;
    Phase phase_ = Phase::head;
    bool sendingShut_ = false;
    Step onHead_, onRequest_;
    std::string buffer_;
    std::size_t bodyStart_ = 0;
    std::size_t bodyLength_ = 0;
    std::string head_, body_;
};

} // namespace qv
