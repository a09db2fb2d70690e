#pragma once
// A plain TCP client on 127.0.0.1 over POSIX sockets, as a companion on the network would talk: connect,
// send bytes, read until the server closes. It blocks, so a test runs it off the thread whose event loop
// serves (served() below), or only connects and checks on the serving thread.
#include <QCoreApplication>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>

#include "support/EventLoop.h"

namespace qv::test {

class LoopbackClient {
public:
    /// Connects at once (the kernel completes it; the server's loop need not run). `from`: the loopback
    /// address it connects from (127.0.0.2, …), so one test can be several peers.
    explicit LoopbackClient(std::uint16_t port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return connected_; }

    /// Sends every byte; false once the server has gone.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }

    /// Says it will send no more (the way `nc` ends its input), and keeps reading.
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    /// Everything the server sends until it closes, or until `limit` passes (then `closed` is false).
    struct Received {
        std::string bytes;
        bool closed = false;
    };
    Received readToEnd(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        Received r;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char chunk[16384];
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return r;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                r.closed = true; // an orderly close or a reset
                return r;
            }
            r.bytes.append(chunk, std::size_t(n));
        }
    }

    /// Without waiting: the server has closed (nothing unread is lost: bytes read now are kept in `early`).
    bool closedNow() {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                early.append(chunk, std::size_t(n));
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string early;

private:
    int fd_ = -1;
    bool connected_ = false;
};

/// Runs `work` on a thread of its own while this thread's event loop serves; its result. A hang fails
/// the wait (the result is then waited for without the loop).
template <class F> auto served(F work, double seconds = 20) -> decltype(work()) {
    auto result = std::async(std::launch::async, std::move(work));
    settleUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                std::chrono::duration<double>(seconds));
    return result.get();
}

/// A port nothing listens on now (the kernel's pick from its ephemeral range, above 1024).
inline std::uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

/// One whole exchange: connect, send `request`, read until the server closes.
inline LoopbackClient::Received exchange(std::uint16_t port, std::string request,
                                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return served([port, request = std::move(request), limit] {
        LoopbackClient client(port);
        client.send(request);
        return client.readToEnd(limit);
    });
}

} // namespace qv::test
