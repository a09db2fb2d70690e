// The LAN host's cost per request: POST /v1/fire on loopback, from connect to the server's close, through
// the host (head, token, body, grammar, the store's fire of a cached pad, reply) against the same
// connect-send-close with a server on the same event loop that only replies. A client thread makes the
// requests one after another while the main thread's event loop serves. Then the same requests while
// peers trickle a byte now and then on forty connections, against none. Last a companion's burst: ab with
// the token, 32 requests at a time, beside forty trickling connections from its own address; the share
// of its requests not answered 200 (ab stops at the first reset, and every request it did not make counts).
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/hosts/HttpWire.h"
#include "control/hosts/RemoteControlService.h"
#include "store/document/ShowDocument.h"
#include "support/LanHost.h"
#include "support/LoopbackClient.h"
#include "support/StoreRig.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kRequests = 300;
constexpr int kRounds = 5;
constexpr int kBurstRequests = 20000;

/// Seconds per request: `count` requests in turn from a client thread while this thread serves; infinite
/// when one is not answered 200.
double perRequest(std::uint16_t port, const std::string& request, int count) {
    QEventLoop loop;
    std::atomic<bool> ok{true};
    double seconds = 0;
    std::thread client([&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            LoopbackClient c(port);
            c.send(request);
            const auto reply = c.readToEnd();
            if (!reply.closed || reply.bytes.rfind("HTTP/1.1 200 ", 0) != 0) ok = false;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    if (!ok) {
        std::printf("a request was not answered\n");
        return std::numeric_limits<double>::infinity();
    }
    return seconds / count;
}

/// The baseline: reads up to the blank line, writes a fixed reply, closes.
class ReplyOnlyServer : public QTcpServer {
public:
    explicit ReplyOnlyServer(std::string reply) : reply_(std::move(reply)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n")) return; // the bench's requests come whole
                    s->write(reply_.data(), qint64(reply_.size()));
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    std::string reply_;
};

/// Forty connections that each send one byte every 50 ms and never finish a head; one that is closed
/// opens again on the next round, as a peer bent on holding the host would. Apart: sixteen from one device
/// and eight from each of three others (none the requester's address); alongside: all from the requester's
/// own address.
class Trickle {
public:
    enum class From { apart, alongside };
    Trickle(std::uint16_t port, From from = From::apart) : thread_([this, port, from] { run(port, from); }) {}
    ~Trickle() {
        stop_ = true;
        thread_.join();
    }

private:
    void run(std::uint16_t port, From where) {
        const char* const from[] = {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
        std::vector<std::unique_ptr<LoopbackClient>> clients(40);
        while (!stop_) {
            for (std::size_t i = 0; i < clients.size(); ++i) {
                auto& c = clients[i];
                if (!c || c->closedNow())
                    c = std::make_unique<LoopbackClient>(port, where == From::apart ? from[i / 8] : nullptr);
                c->send("G");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// Per cent of `requests` tokened GET /v1/health, made by ab 32 at a time while this thread serves, that
/// were not answered 200; 100 when ab cannot be run.
double burstFailedPercent(std::uint16_t port, int requests) {
    QEventLoop loop;
    std::string report;
    std::thread client([&] {
        report = bench::runAb("-c 32 -n " + std::to_string(requests) + " http://127.0.0.1:" + std::to_string(port) +
                              "/v1/health");
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    return 100.0 * double(bench::abNotAnswered(report, requests)) / requests;
}

} // namespace

int main() {
    StoreRig rig;
    AppStore& store = rig.start();
    // A page whose first pad is a short cached cue.
    TempFolder media;
    const auto path = (media / "cue.wav").string();
    writeWav(path, std::vector<std::vector<float>>(2, std::vector<float>(2400, 0.25f)), int(StoreRig::kRate), 32, true);
    store.engine().prefetch({path});
    rig.waitFor([&] { return store.engine().bufferIfCached(path).has_value(); });
    ShowSet show;
    show.name = "Bench";
    SoundGroup board;
    board.letter = "A";
    SoundPage page;
    page.name = "Main";
    page.ensureCapacity();
    page.buttons[0].title = "Cue";
    page.buttons[0].filePath = path;
    page.buttons[0].duration = 0.05;
    board.pages.push_back(page);
    show.groups.push_back(board);
    store.document().setShow(std::move(show));
    rig.settle();

    bench::LanHost served(store);
    if (!served.listening()) return 1;
    RemoteControlService& host = served.service;
    const std::string body = R"({"index":0})";
    const std::string fire =
        "POST /v1/fire HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Quorvales-Token: " + std::string(bench::kLanToken) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;

    ReplyOnlyServer baseline(
        http::jsonReply(200, R"({"fired":"Cue","id":"00000000-0000-0000-0000-000000000000","ok":true})"));
    baseline.listen(QHostAddress::Any, 0);

    // The device renders in real time meanwhile, so fired voices play and end as in a show (during both
    // measurements alike).
    QTimer device;
    QObject::connect(&device, &QTimer::timeout, [&] { rig.advance(double(StoreRig::kBlock) / StoreRig::kRate); });
    device.start(5);

    double lan = 1e9, raw = 1e9;
    perRequest(host.boundPort(), fire, 20); // warm both paths
    perRequest(baseline.serverPort(), fire, 20);
    for (int round = 0; round < kRounds; ++round) {
        lan = std::min(lan, perRequest(host.boundPort(), fire, kRequests));
        raw = std::min(raw, perRequest(baseline.serverPort(), fire, kRequests));
    }
    // The same requests while forty trickling strangers hold places in the host.
    double trickled = 1e9;
    {
        Trickle trickle(host.boundPort());
        if (!settleUntil([&] { return host.openConnections() >= 40; }, std::chrono::seconds(10)))
            std::printf("the trickling peers did not reach the host\n");
        for (int round = 0; round < kRounds; ++round)
            trickled = std::min(trickled, perRequest(host.boundPort(), fire, kRequests));
    }
    // A companion's burst beside tricklers from its own address, and the same burst at the reply-only server.
    double burstFailed = 100, baselineFailed = 100;
    {
        Trickle trickle(host.boundPort(), Trickle::From::alongside);
        settleUntil([&] { return host.openConnections() >= 40; }, std::chrono::seconds(10));
        burstFailed = burstFailedPercent(host.boundPort(), kBurstRequests);
    }
    {
        Trickle trickle(baseline.serverPort(), Trickle::From::alongside);
        baselineFailed = burstFailedPercent(baseline.serverPort(), kBurstRequests);
    }
    device.stop();
    std::printf("POST /v1/fire %.1f us per request, reply-only server %.1f us, with 40 trickling connections "
                "%.1f us (best of %d rounds of %d)\n",
                lan * 1e6, raw * 1e6, trickled * 1e6, kRounds, kRequests);
    std::printf("ab -c 32 -n %d with the token beside 40 trickling connections from its address: %.2f %% not "
                "answered 200 (reply-only server: %.2f %%)\n",
                kBurstRequests, burstFailed, baselineFailed);
    std::printf("figure lan_fire_vs_reply_only %.3f x target <=1.3\n", lan / raw);
    std::printf("figure lan_fire_trickled_vs_quiet %.3f x target <=2\n", trickled / lan);
    std::printf("figure lan_burst_failed %.2f percent target <=1\n", burstFailed);
    return 0;
}
