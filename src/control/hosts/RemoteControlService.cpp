#include "control/hosts/RemoteControlService.h"

#include <QHostAddress>
#include <QPointer>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "control/hosts/HttpConnection.h"
#include "control/hosts/HttpWire.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/ServiceAdvertiser.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"

namespace qv {

namespace {

/// How long a connection answered 503 may take to read the answer.
constexpr std::chrono::milliseconds kRefusalDrain{1000};
// How often, and how long at most, a new connection without a place waits for one.
constexpr std::chrono::milliseconds kPlaceRetry{5};
constexpr std::chrono::milliseconds kPlaceWait{100};

std::string replyBytes(const RemoteResponse& r) { return http::jsonReply(r.status, r.jsonText()); }

/// The peer's address as text, an IPv4 peer of the dual-stack listener in its IPv4 form.
std::string peerOf(const QTcpSocket& socket) {
    const QHostAddress address = socket.peerAddress();
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    return (v4 ? QHostAddress(ipv4) : address).toString().toStdString();
}

template <class T, class Signal> void assign(RemoteControlService* self, T& field, T value, Signal changed) {
    if (field == value) return;
    field = std::move(value);
    emit(self->*changed)();
}

} // namespace

RemoteControlService::RemoteControlService(Settings& settings, Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), settings_(settings),
      ble_(new CompanionBleHost(options_.blePeripherals, this)) {
    if (!options_.secrets) options_.secrets = createKeychainSecretStore();
    if (!options_.advertiser) options_.advertiser = createAvahiAdvertiser();
    if (!options_.computerName) options_.computerName = [] { return QSysInfo::machineHostName().toStdString(); };
    if (!options_.localAddress) options_.localAddress = &RemoteControlService::localIPAddress;
    applyStoredSettings();
}

RemoteControlService::~RemoteControlService() {
    // Nothing is stopped; the connections go first so none reports to a half-destroyed service.
    for (const Open& open : std::exchange(connections_, {})) {
        open.connection->disconnect(this);
        delete open.connection;
    }
    for (HttpConnection* refused : std::exchange(refusing_, {})) {
        refused->disconnect(this);
        delete refused;
    }
    delete server_;
}

void RemoteControlService::applyStoredSettings() {
    const SettingsStore& store = settings_.store();
    if (store.value(setting::remotePort.name)) {
        const auto stored = store.intValue(setting::remotePort.name);
        if (stored && *stored >= 1 && *stored <= 65535) setPort(std::uint16_t(*stored));
    }
    if (store.value(setting::remoteBonjour.name)) setAdvertiseBonjour(settings_.get(setting::remoteBonjour));
    const bool on = settings_.get(setting::remoteEnabled);
    // The keyring is asked only when the host runs or a token waits to be moved there: a disabled host
    // never makes the desktop unlock its keyring at start-up.
    if (on || settings_.contains(setting::legacyRemoteToken)) loadToken();
    setEnabled(on);
}

// ---- Switches -------------------------------------------------------------------------------------------

void RemoteControlService::setEnabled(bool on) {
    settings_.set(setting::remoteEnabled, on);
    assign(this, enabled_, on, &RemoteControlService::enabledChanged);
    if (!on) {
        stop();
        return;
    }
    if (tokenState_ == TokenState::known && token_.empty()) generateToken();
    start();
}

void RemoteControlService::setPort(std::uint16_t port) {
    settings_.set(setting::remotePort, std::int64_t(port));
    assign(this, port_, port, &RemoteControlService::portChanged);
    if (enabled_) start();
}

void RemoteControlService::setAdvertiseBonjour(bool on) {
    settings_.set(setting::remoteBonjour, on);
    assign(this, advertiseBonjour_, on, &RemoteControlService::advertiseBonjourChanged);
    if (enabled_) start();
}

void RemoteControlService::setToken(std::string token) {
    const bool wasReading = tokenState_ == TokenState::reading;
    tokenState_ = TokenState::known;
    assign(this, token_, std::move(token), &RemoteControlService::tokenChanged);
    storeToken();
    // The keyring's late answer is ignored now; a start that waited for it goes ahead.
    if (wasReading && std::exchange(startWhenTokenKnown_, false)) start();
}

void RemoteControlService::generateToken() { setToken(randomToken()); }

std::string RemoteControlService::randomToken() {
    static constexpr std::string_view kSymbols = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static_assert(kSymbols.size() == 32);
    std::array<unsigned char, 10> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) got += std::size_t(n);
    }
    std::string token = "QV-";
    // 256 is a multiple of 32: five bits of a byte pick a symbol with no bias.
    for (unsigned char b : bytes)
        token += kSymbols[b & 31u];
    return token;
}

// ---- The token in the keyring ---------------------------------------------------------------------------

void RemoteControlService::loadToken() {
    if (tokenState_ != TokenState::unknown) return;
    tokenState_ = TokenState::reading;
    options_.secrets->read(std::string(kTokenKey), [self = QPointer(this)](const SecretStore::Result& result) {
        if (self) self->tokenRead(result);
    });
}

void RemoteControlService::tokenRead(const SecretStore::Result& result) {
    if (tokenState_ != TokenState::reading) return; // a token was set meanwhile
    tokenState_ = TokenState::known;
    const std::string legacy = settings_.get(setting::legacyRemoteToken);
    std::string token;
    if (result.status == SecretStore::Status::ok && !result.value.empty()) {
        token = result.value;
        setTokenPersistent(true);
        // The keyring's token wins; a copy in clear has no business staying behind.
        settings_.reset(setting::legacyRemoteToken);
    } else if (result.status == SecretStore::Status::unavailable) {
        qInfo("No keyring for the access token (%s): it lasts until the program quits", result.error.c_str());
        setTokenPersistent(false);
        token = legacy; // stays where it is: there is nowhere safe to move it
    } else {
        token = legacy;
    }
    assign(this, token_, std::move(token), &RemoteControlService::tokenChanged);
    if (result.status != SecretStore::Status::unavailable && !token_.empty() && token_ == legacy) storeToken();
    if (enabled_ && token_.empty()) generateToken();
    if (std::exchange(startWhenTokenKnown_, false)) start();
}

void RemoteControlService::storeToken() {
    options_.secrets->write(std::string(kTokenKey), token_, [self = QPointer(this)](const SecretStore::Result& r) {
        if (!self) return;
        if (r.status != SecretStore::Status::ok) {
            qInfo("The keyring did not take the access token (%s): it lasts until the program quits", r.error.c_str());
            self->setTokenPersistent(false);
            return;
        }
        self->setTokenPersistent(true);
        // Moved: the copy in clear goes.
        self->settings_.reset(setting::legacyRemoteToken);
    });
}

void RemoteControlService::setTokenPersistent(bool on) {
    assign(this, tokenPersistent_, on, &RemoteControlService::tokenStorageChanged);
}

// ---- Listener -------------------------------------------------------------------------------------------

void RemoteControlService::start() {
    stop();
    if (tokenState_ != TokenState::known) {
        startWhenTokenKnown_ = true;
        loadToken();
        return;
    }
    server_ = new QTcpServer(this);
    server_->setListenBacklogSize(kListenBacklog); // Qt's own is 50
    if (!server_->listen(QHostAddress::Any, port_)) {
        setLastError(server_->errorString().toStdString());
        setListening(false);
        delete server_;
        server_ = nullptr;
        return;
    }
    connect(server_, &QTcpServer::newConnection, this, &RemoteControlService::accept);
    connect(server_, &QTcpServer::acceptError, this, [this] {
        setListening(false);
        setLastError(server_->errorString().toStdString());
    });
    setLastError(std::nullopt);
    setListening(true);
    if (advertiseBonjour_) advertise();
    ble_->setOnCommand([self = QPointer(this)](const RemoteCommand& command) {
        if (self && self->handler_) return self->handler_(command);
        return RemoteResponse::error(503, "no handler");
    });
    if (!ble_->hasPeripheral()) ble_->createPeripheral();
}

void RemoteControlService::stop() {
    startWhenTokenKnown_ = false;
    ble_->stop();
    // Held sockets belong to the listener and go with it.
    for (const Held& held : held_)
        held.socket->abort();
    held_.clear();
    if (server_) {
        server_->disconnect(this);
        server_->close();
        server_->deleteLater(); // stop() may run inside one of its signals
        server_ = nullptr;
    }
    if (std::exchange(advertised_, false)) options_.advertiser->withdraw();
    setListening(false);
}

std::uint16_t RemoteControlService::boundPort() const {
    return server_ && server_->isListening() ? server_->serverPort() : 0;
}

void RemoteControlService::advertise() {
    std::string computer = options_.computerName();
    if (computer.empty()) computer = "this computer";
    assign(this, bonjourName_, "Quorvales (" + computer + ")", &RemoteControlService::bonjourNameChanged);
    ServiceAdvert advert;
    advert.name = bonjourName_;
    advert.type = std::string(kServiceType);
    advert.port = boundPort();
    advert.txt = {{"api", "1.2.0"}, {"app", "Quorvales"}, {"path", "/v1"}, {"token", token_.empty() ? "0" : "1"}};
    advertised_ = options_.advertiser->advertise(advert);
}

void RemoteControlService::setListening(bool on) {
    assign(this, listening_, on, &RemoteControlService::listeningChanged);
}

void RemoteControlService::setLastError(std::optional<std::string> error) {
    assign(this, lastError_, std::move(error), &RemoteControlService::lastErrorChanged);
}

std::string RemoteControlService::listenURL() const {
    const std::uint16_t port = listening_ ? boundPort() : port_;
    return "http://" + options_.localAddress().value_or("127.0.0.1") + ":" + std::to_string(port);
}

std::optional<std::string> RemoteControlService::localIPAddress() { return net::defaultRouteIPv4(); }

void RemoteControlService::setHandler(Handler handler) { handler_ = std::move(handler); }

std::shared_ptr<const RemoteHostFacts> RemoteControlService::hostFacts() const {
    return std::shared_ptr<const RemoteHostFacts>(std::shared_ptr<const RemoteHostFacts>{}, this);
}

// ---- Connections ----------------------------------------------------------------------------------------

void RemoteControlService::accept() {
    // While one waits for a place the rest wait behind it, in order, in the listener's backlog. A turn
    // takes a bounded number: the listener accepts for as long as the system holds a connection, and a
    // companion that reconnects as soon as it is answered keeps one there, so a turn that took them all
    // would never end (the main thread held, and every connection closed meanwhile kept until it did).
    // The rest wait for the next turn, behind what the loop has to do meanwhile (the listener stops
    // accepting once it holds its most pending, and the system's backlog holds the others).
    while (server_ && held_.empty() && server_->hasPendingConnections()) {
        if (acceptedThisTurn_ == kAcceptsPerTurn) return;
        if (acceptedThisTurn_++ == 0)
            QTimer::singleShot(0, this, [this] {
                acceptedThisTurn_ = 0;
                accept();
            });
        QTcpSocket* socket = server_->nextPendingConnection();
        std::string peer = peerOf(*socket);
        if (placeFor(peer)) {
            admit(socket, std::move(peer));
            continue;
        }
        held_.push_back(Held{socket, std::move(peer), std::chrono::steady_clock::now()});
        server_->pauseAccepting();
        QTimer::singleShot(kPlaceRetry, this, &RemoteControlService::retryHeld);
    }
}

void RemoteControlService::retryHeld() {
    // A burst's heads come within a few turns of the loop; a place that does not open by then is not
    // coming soon, and the connection is told the host is busy.
    const auto now = std::chrono::steady_clock::now();
    while (!held_.empty()) {
        Held& first = held_.front();
        if (placeFor(first.peer)) {
            admit(first.socket, std::move(first.peer));
        } else if (now - first.since >= kPlaceWait) {
            refuse(first.socket);
        } else {
            QTimer::singleShot(kPlaceRetry, this, &RemoteControlService::retryHeld);
            return;
        }
        held_.erase(held_.begin());
    }
    if (!server_) return;
    server_->resumeAccepting();
    accept();
}

void RemoteControlService::admit(QTcpSocket* socket, std::string peer) {
    auto* connection = new HttpConnection(socket, options_.idleTimeout, options_.headTimeout, this);
    connections_.push_back(Open{connection, std::move(peer), std::chrono::steady_clock::now()});
    connect(connection, &HttpConnection::replied, this, [this, connection] { replied(connection); });
    connect(connection, &HttpConnection::finished, this, [this, connection] {
        std::erase_if(connections_, [&](const Open& open) { return open.connection == connection; });
        std::erase(draining_, connection);
        std::erase(unanswered_, connection);
    });
    connection->start([this](HttpConnection& c) { headArrived(c); }, [this](HttpConnection& c) { requestArrived(c); });
}

void RemoteControlService::replied(HttpConnection* connection) {
    std::erase_if(connections_, [&](const Open& open) { return open.connection == connection; });
    draining_.push_back(connection);
    // Each drains for the idle time at most; only a flood of peers that never close reaches the bound.
    if (draining_.size() > kMaxDraining) draining_.front()->drop(); // its finished() forgets it
}

bool RemoteControlService::placeFor(const std::string& peer) {
    const auto unproven = [&] {
        return std::size_t(std::count_if(connections_.begin(), connections_.end(),
                                         [&](const Open& open) { return open.peer == peer && !open.headSeen; }));
    };
    if (unproven() >= kMaxUnprovenPerPeer || connections_.size() >= kMaxConnections) {
        // A burst is accepted whole before the event loop reads any of it: the heads that came meanwhile
        // (most, from a client that sends at once) are read first, and the requests they complete answered.
        std::vector<HttpConnection*> waiting;
        for (const Open& open : connections_)
            if (!open.headSeen) waiting.push_back(open.connection);
        for (HttpConnection* connection : waiting)
            connection->readArrived(); // may answer it, close it, or both: it lives until the next turn
    }
    return unproven() >= kMaxUnprovenPerPeer        ? makeRoom(&peer)
           : connections_.size() >= kMaxConnections ? makeRoom(nullptr)
                                                    : true;
}

bool RemoteControlService::makeRoom(const std::string* peer) {
    // Only a head that is late gives way: a request that showed the token, or whose head may still be on
    // its way, is never cut off. Of the late ones, those of the address that holds the most go first.
    const auto now = std::chrono::steady_clock::now();
    std::string from;
    if (peer) {
        from = *peer;
    } else {
        std::map<std::string, std::size_t> late;
        std::size_t most = 0;
        for (const Open& open : connections_)
            if (open.overdue(now) && ++late[open.peer] > most) {
                most = late[open.peer];
                from = open.peer;
            }
        if (most == 0) return false;
    }
    const auto oldest = std::find_if(connections_.begin(), connections_.end(),
                                     [&](const Open& open) { return open.overdue(now) && open.peer == from; });
    if (oldest == connections_.end()) return false;
    oldest->connection->drop(); // its finished() forgets it
    return true;
}

void RemoteControlService::refuse(QTcpSocket* socket) {
    if (refusing_.size() >= kMaxRefusing) {
        // A flood beyond every bound: only then is a connection reset.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Answered at once and held only while the peer takes the reply, so it is read rather than lost to a
    // reset; the busy answer never waits on the peer for long.
    auto* connection = new HttpConnection(socket, kRefusalDrain, kRefusalDrain, this);
    refusing_.push_back(connection);
    connect(connection, &HttpConnection::finished, this, [this, connection] { std::erase(refusing_, connection); });
    connection->reply(replyBytes(RemoteResponse::error(503, "busy")));
}

bool RemoteControlService::authorized(const http::RequestHead& head) const {
    const auto presented = http::presentedToken(head);
    return presented && http::sameSecret(*presented, token_);
}

void RemoteControlService::headArrived(HttpConnection& connection) {
    // Stopped since it was accepted: closed without a word.
    if (!server_) return connection.drop();
    const auto head = http::parseHead(connection.head());
    if (!head) return connection.reply(replyBytes(RemoteResponse::error(400, "bad request")));
    const bool trusted = authorized(*head);
    for (Open& open : connections_)
        if (open.connection == &connection) {
            open.headSeen = true;
            open.trusted = trusted;
            open.method = head->method;
            open.path = head->path;
        }
    if (trusted) {
        // Only a companion that knows the token shows on the pane: a stranger can neither name itself
        // there nor move the count.
        ++requestCount_;
        emit requestCountChanged();
        assign(this, lastClient_, http::clientLabel(*head), &RemoteControlService::lastClientChanged);
    }
    if (head->method == "OPTIONS") return connection.reply(http::preflightReply());
    // Before the body: a stranger's request costs no more than its head.
    if (!trusted)
        return connection.reply(
            replyBytes(RemoteResponse{401, nlohmann::json{{"error", "unauthorized"}, {"hint", "X-Quorvales-Token"}}}));
    const std::int64_t length = http::parseContentLength(connection.head());
    if (length > http::kBodyLimit) return connection.reply(replyBytes(RemoteResponse::error(413, "payload too large")));
    connection.readBody(length > 0 ? std::size_t(length) : 0);
}

void RemoteControlService::requestArrived(HttpConnection& connection) {
    if (!server_) return connection.drop();
    // A burst's requests come in together, every one whose bytes have arrived in the same turn: a turn
    // answers a bounded number, and the rest wait for the next turns, in order of arrival.
    if (answeredThisTurn_ == kAnswersPerTurn || !unanswered_.empty()) {
        unanswered_.push_back(&connection);
        if (unanswered_.size() == 1) QTimer::singleShot(0, this, &RemoteControlService::answerWaiting);
        return;
    }
    answer(connection);
}

void RemoteControlService::answerWaiting() {
    while (!unanswered_.empty() && answeredThisTurn_ < kAnswersPerTurn) {
        HttpConnection* next = unanswered_.front();
        unanswered_.erase(unanswered_.begin());
        if (server_)
            answer(*next);
        else
            next->drop();
    }
    if (!unanswered_.empty()) QTimer::singleShot(0, this, &RemoteControlService::answerWaiting);
}

void RemoteControlService::answer(HttpConnection& connection) {
    if (answeredThisTurn_++ == 0) QTimer::singleShot(0, this, [this] { answeredThisTurn_ = 0; });
    // Its head was read a moment ago: the request line is taken from there rather than parsed again.
    const auto open = std::find_if(connections_.begin(), connections_.end(),
                                   [&](const Open& o) { return o.connection == &connection && o.headSeen; });
    if (open == connections_.end()) return connection.drop();
    const RemoteCommand command = RemoteCommand::parse(open->method, open->path, connection.body());
    const RemoteResponse response = handler_ ? handler_(command) : RemoteResponse::error(503, "no handler");
    connection.reply(replyBytes(response));
}

} // namespace qv
