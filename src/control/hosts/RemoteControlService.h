#pragma once
// RemoteControlService: the LAN control host. Companions on the local network (a phone, a web page, a
// script) read the show and run it over a small HTTP/1.1 JSON interface: one request per connection,
// checked against the access token as soon as its head is read, turned into a RemoteCommand, answered by
// the store's remote handler and closed. The service advertises itself over DNS-SD and owns the
// Bluetooth companion host, which it starts and stops with the listener and routes to the same handler.
//
// The operator's switches (enabled, port, advertising) live in the settings owner; the token lives in the
// keyring, read when the host first needs it (a token an earlier version left in the settings file is
// moved there). Whenever the host is enabled it has a token: enabling without one makes one, and with an
// empty token every request but a preflight is refused.
//
// Connections are read on the main thread through Qt's event loop; nothing blocks, and a turn of the loop
// takes at most kAcceptsPerTurn new connections and answers at most kAnswersPerTurn requests, so a flood
// of requests never holds the loop (nor every connection it has closed) for long. A companion's burst
// fits: at most 128 are open at once, and at most 96 from one address whose heads have not come yet; an
// answered connection that only waits for its peer to close holds no place. A new connection that finds
// none first has the heads already sent read, then waits up to 0.1 s for a place (the rest wait behind it
// in the listener's backlog, which holds a whole burst). Only
// a connection whose head is overdue (not whole 0.5 s after the accept: a client sends its head at once,
// a peer that trickles bytes does not) ever gives its place to a new one: the oldest of the new one's
// address when that address is at its share, else the oldest of the address that holds the most. A
// request that has shown the token, or whose head may still be on its way, is never cut off; when none can
// give way the new connection is answered 503 and closed, not reset. A head may take 262,144 bytes and
// must be whole 5 s after the accept, a body may take 64 KiB, and a connection idle for 10 s is closed.
// Only a request that shows the token counts and names the last client.
//
// Threads: main thread only; every property and its change signal.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/hosts/CompanionBleHost.h"
#include "platform/credentials/SecretStore.h"
#include "platform/remote/RemoteCommand.h"
#include "platform/remote/RemoteResponse.h"
#include "store/remote/RemoteHandler.h"

class QTcpServer;
class QTcpSocket;

namespace qv {

class HttpConnection;
class ServiceAdvertiser;
class Settings;
namespace http {
struct RequestHead;
}

/// What the LAN host is built on; the defaults are the real program's.
struct RemoteControlOptions {
    /// Where the token is kept; none: the desktop keyring.
    std::shared_ptr<SecretStore> secrets;
    /// DNS-SD; none: the Avahi daemon.
    std::shared_ptr<ServiceAdvertiser> advertiser;
    /// The Bluetooth host's peripheral; none: the system's Bluetooth stack.
    CompanionBleHost::PeripheralFactory blePeripherals;
    /// A connection that receives nothing for this long is closed.
    std::chrono::milliseconds idleTimeout{10'000};
    /// A connection whose request head is not whole this long after the accept is closed.
    std::chrono::milliseconds headTimeout{5'000};
    /// This computer's name as people know it; none: the host name.
    std::function<std::string()> computerName;
    /// The address companions dial; none: localIPAddress().
    std::function<std::optional<std::string>()> localAddress;
};

class RemoteControlService final : public QObject, public RemoteHostFacts {
    Q_OBJECT

public:
    static constexpr std::uint16_t kDefaultPort = 7473;
    static constexpr std::size_t kMaxConnections = 128;
    /// Connections of one address whose heads have not come yet.
    static constexpr std::size_t kMaxUnprovenPerPeer = 96;
    /// A head not whole this long after the accept is overdue: its connection may give way.
    static constexpr std::chrono::milliseconds kHeadDue{500};
    /// Connections answered 503 that are still taking their reply; past them a connection is reset.
    static constexpr std::size_t kMaxRefusing = 64;
    /// Answered connections still draining; past them the oldest is closed.
    static constexpr std::size_t kMaxDraining = 512;
    /// Connections the system may hold for the host before it takes them: a burst of every place and
    /// every busy answer at once, twice over, so none waits for the client's SYN retry (about 1 s). The
    /// system caps it at its own net.core.somaxconn.
    static constexpr int kListenBacklog = int(2 * (kMaxConnections + kMaxRefusing));
    /// New connections taken in one turn of the event loop; the rest wait in the backlog for the next.
    static constexpr std::size_t kAcceptsPerTurn = 16;
    /// Requests answered in one turn of the event loop; the rest wait for the next, in order.
    static constexpr std::size_t kAnswersPerTurn = 16;
    static constexpr std::string_view kServiceType = "_quorvales._tcp";
    /// The keyring entry that holds the token.
    static constexpr std::string_view kTokenKey = "remote-token";

    using Handler = std::function<RemoteResponse(const RemoteCommand&)>;

    using Options = RemoteControlOptions;

    /// Applies the switches stored in `settings` (port, advertising, enabled); an enabled host starts as
    /// soon as its token is known, before any handler is installed (requests are answered 503 until then).
    explicit RemoteControlService(Settings& settings, Options options = {}, QObject* parent = nullptr);
    ~RemoteControlService() override;

    // ---- The operator's switches; each assignment persists and applies, even of the same value.
    bool enabled() const { return enabled_; }
    /// True starts (or restarts) the host, making a token first when there is none; false stops it.
    void setEnabled(bool on);
    std::uint16_t port() const { return port_; }
    /// Restarts a running host on the new port. 0: any free port (tests; see boundPort()).
    void setPort(std::uint16_t port);
    const std::string& token() const { return token_; }
    /// Stored in the keyring; applies from the next request (the advertised token flag at the next start).
    void setToken(std::string token);
    bool advertiseBonjour() const { return advertiseBonjour_; }
    void setAdvertiseBonjour(bool on);

    // ---- What the Companion pane shows
    bool isListening() const override { return listening_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    /// Who sent the latest request that showed the token (http::clientLabel); "—" before the first.
    const std::string& lastClient() const { return lastClient_; }
    /// Requests that showed the token since construction.
    std::int64_t requestCount() const { return requestCount_; }
    std::string bonjourName() const override { return bonjourName_; }
    /// "http://", this computer's address (127.0.0.1 when it has none) and the port, worked out afresh.
    std::string listenURL() const override;
    bool authRequired() const override { return !token_.empty(); }
    /// The token has been read from the keyring (or set) since construction.
    bool tokenKnown() const { return tokenState_ == TokenState::known; }
    /// False when the keyring could not keep the token: it lasts until the program quits.
    bool tokenPersistent() const { return tokenPersistent_; }
    /// Connections accepted and not yet closed.
    std::size_t openConnections() const { return connections_.size(); }
    /// The port the listener is bound to; 0 when not listening.
    std::uint16_t boundPort() const;

    // ---- Operations
    /// (Re)starts the listener, the advertising and the Bluetooth host. Waits for the token when it has
    /// not been read yet. A listener that cannot be made leaves lastError and starts neither of the others.
    void start();
    /// Stops all three. Accepted connections finish reading; their requests are closed without reply.
    void stop();
    /// A fresh token, "QV-" and ten symbols of A–Z and 2–9 without I and O, from the secure random source.
    void generateToken();
    /// Reads the token from the keyring now (the pane asks before showing it); nothing when known.
    void loadToken();
    /// The store's handler for every LAN request and Bluetooth write; none answers 503 "no handler".
    void setHandler(Handler handler);
    /// This service as the handler's view of the host, without owning it (the service outlives the handler
    /// it holds).
    std::shared_ptr<const RemoteHostFacts> hostFacts() const;

    /// The IPv4 address of the default-route interface, or none.
    static std::optional<std::string> localIPAddress();
    /// A token as generateToken() makes it.
    static std::string randomToken();

signals:
    void enabledChanged();
    void portChanged();
    void tokenChanged();
    void advertiseBonjourChanged();
    void listeningChanged();
    void lastErrorChanged();
    void lastClientChanged();
    void requestCountChanged();
    void bonjourNameChanged();
    void tokenStorageChanged();

private:
    enum class TokenState { unknown, reading, known };

    void applyStoredSettings();
    void tokenRead(const SecretStore::Result& result);
    void storeToken();
    void setListening(bool on);
    void setLastError(std::optional<std::string> error);
    void setTokenPersistent(bool on);
    void advertise();
    void accept();
    /// Takes a connection that has a place.
    void admit(QTcpSocket* socket, std::string peer);
    /// The held connections, in order: each taken once it has a place, or refused once it waited too long.
    void retryHeld();
    /// An answered connection leaves the open ones for the draining ones.
    void replied(HttpConnection* connection);
    /// Whether a new connection from `peer` has a place, once the heads that have arrived are read.
    bool placeFor(const std::string& peer);
    /// Closes a connection whose head is overdue: the oldest from `peer` when given, else the oldest of the
    /// address that holds the most such connections; false when none is overdue.
    bool makeRoom(const std::string* peer);
    /// Answers a connection there is no room for with 503 and closes it once the reply is taken.
    void refuse(QTcpSocket* socket);
    void headArrived(HttpConnection& connection);
    void requestArrived(HttpConnection& connection);
    /// The requests a turn left unanswered, as many as this turn answers.
    void answerWaiting();
    /// Runs the request through the handler and replies.
    void answer(HttpConnection& connection);
    bool authorized(const http::RequestHead& head) const;

    Options options_;
    Settings& settings_;
    CompanionBleHost* ble_;
    QTcpServer* server_ = nullptr;
    /// An accepted connection, in the order of accepting.
    struct Open {
        HttpConnection* connection;
        std::string peer; // its address
        std::chrono::steady_clock::time_point accepted;
        bool headSeen = false;    // its head has been read
        bool trusted = false;     // its head showed the token
        std::string method, path; // the request line's, as read with the head
        bool overdue(std::chrono::steady_clock::time_point now) const {
            return !headSeen && now - accepted >= kHeadDue;
        }
    };
    std::vector<Open> connections_;
    std::vector<HttpConnection*> refusing_;
    // Answered connections waiting for their peers to take the reply and close, oldest first: they hold no
    // place among the open ones, so a companion that opens its next request as soon as it has read the
    // last is never told the host is busy (nor, past the busy answers, reset).
    std::vector<HttpConnection*> draining_;
    // A connection that found no place, held for a moment while the heads already sent are read.
    struct Held {
        QTcpSocket* socket;
        std::string peer;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<Held> held_;
    Handler handler_;

    bool enabled_ = false;
    std::uint16_t port_ = kDefaultPort;
    std::string token_;
    bool advertiseBonjour_ = true;
    bool listening_ = false;
    std::optional<std::string> lastError_;
    std::string lastClient_ = "\u2014";
    std::int64_t requestCount_ = 0;
    std::string bonjourName_ = "Quorvales";
    TokenState tokenState_ = TokenState::unknown;
    bool tokenPersistent_ = true;
    bool startWhenTokenKnown_ = false;
    bool advertised_ = false;
    std::size_t acceptedThisTurn_ = 0;        // new connections taken since the event loop last turned
    std::size_t answeredThisTurn_ = 0;        // requests answered since then
    std::vector<HttpConnection*> unanswered_; // whole requests waiting for a later turn, oldest first
};

} // namespace qv
