// The LAN control host on 127.0.0.1 (a free port) with real socket clients, in front of a real store on
// the dummy backend: its settings and token, the reply bytes, the token matrix, the limits that keep a
// stranger's request cheap (head, body, idle time, connection count), stopping, a port in use, a fire that
// sounds, and random requests that never crash or hang the host.
#include <gtest/gtest.h>

#include <QTcpServer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "control/hosts/HttpWire.h"
#include "control/hosts/RemoteControlService.h"
#include "control_hosts_ble/FakeBlePeripheral.h"
#include "platform/credentials/MemorySecretStore.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "support/LoopbackClient.h"
#include "support/PlaybackRig.h"
#include "support/RecordingAdvertiser.h"
#include "support/RemoteFaces.h"

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

// Has the shape of a generated token, 13 characters with the prefix, so the first 12 in the token
// matrix are the token short of its last symbol.
constexpr const char* kToken = "QV-ABCDEFGHJK";

// A connection closed without a reply leaves both texts empty and the status 0, so a test
// comparing the status fails plainly instead of throwing. json() does throw when the body is not
// JSON.
struct Reply {
    std::string head; // through the blank line
    std::string body;
    int status = 0;
    // Kept apart from the text because "closed with nothing said" is an expected outcome of its
    // own, different from a reply that has not come yet.
    bool closed = false;
    bool empty() const { return head.empty() && body.empty(); }
    Json json() const { return Json::parse(body); }
};

Reply split(const LoopbackClient::Received& r) {
    Reply out;
    out.closed = r.closed;
    // Without a blank line everything received counts as head and the body stays empty; with one,
    // its four bytes stay in the head so that whole heads can be compared byte for byte.
    const auto end = r.bytes.find("\r\n\r\n");
    out.head = r.bytes.substr(0, end == std::string::npos ? r.bytes.size() : end + 4);
    if (end != std::string::npos) out.body = r.bytes.substr(end + 4);
    // The rfind at position 0 is a prefix test. The three characters after those nine are the
    // code: "HTTP/1.1 503 Service Unavailable" gives 503.
    if (out.head.rfind("HTTP/1.1 ", 0) == 0) out.status = std::stoi(out.head.substr(9, 3));
    return out;
}

std::string request(const std::string& method, const std::string& path, const std::string& headers = "",
                    const std::string& body = "") {
    // Each line in headers must bring its own CR LF, since the blank line is appended straight
    // after them. A length is added just for a body that is not empty; tests with odd lengths
    // write their requests by hand.
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.empty()) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

std::string withToken(const std::string& method, const std::string& path, const std::string& body = "") {
    return request(method, path, std::string("X-Quorvales-Token: ") + kToken + "\r\n", body);
}

// Holds what the service is built from and the service itself. make() takes the timeouts, keyring
// and advertiser as they are at that moment, so a test changes them first; the address is asked
// for anew at each call and may change later.
class LanHostTest : public PlaybackTest {
protected:
    // The tests fire by index: 0 is Alpha at 0.25 and 2 is Bravo at 0.5, so the level heard tells
    // which pad sounded.
    void SetUp() override {
        PlaybackTest::SetUp();
        alpha = rig.cachedPad(0, "Alpha", 0.25f, 4);
        bravo = rig.cachedPad(2, "Bravo", 0.5f, 4);
    }
    // The host goes while the fixture members its callbacks read still exist; what it leaves
    // queued is then run before the rig goes.
    void TearDown() override {
        host.reset();
        rig.settle();
    }

    /// The service over this test's settings, keyring, advertiser and Bluetooth stand-in.
    RemoteControlService& make() {
        RemoteControlOptions o;
        o.secrets = secrets;
        o.advertiser = advertiser;
        // The host owns the peripheral; the fixture keeps a bare pointer to drive it. That pointer
        // is good for as long as the host keeps the object, and a later call of the factory
        // replaces it.
        o.blePeripherals = [this]() -> std::unique_ptr<BlePeripheral> {
            ++ble->made;
            auto made = std::make_unique<FakeBlePeripheral>(ble);
            peripheral = made.get();
            return made;
        };
        o.idleTimeout = idle;
        o.headTimeout = headTime;
        o.computerName = [] { return std::string("stage-left"); };
        o.localAddress = [this] { return address; };
        // The new service is complete before the assignment destroys the previous one. A reference
        // from an earlier make() ends there, so tests that call it again must use the new
        // reference.
        host = std::make_unique<RemoteControlService>(settings, std::move(o));
        return *host;
    }
    /// Listening on a free port with the test token, the store's handler installed.
    RemoteControlService& running(bool withHandler = true) {
        auto& h = make();
        // Port and token come before enabling: enabling is what starts the listener, and with no
        // token set it would generate one that the tests' requests do not carry.
        h.setPort(0);
        h.setToken(kToken);
        if (withHandler) h.setHandler(guardedRemote(*s, h.hostFacts()));
        h.setEnabled(true);
        EXPECT_TRUE(h.isListening()) << h.lastError().value_or("");
        return h;
    }
    /// How often the Bluetooth host made its peripheral.
    void expectPeripheralsMade(int n) { EXPECT_EQ(ble->made, n); }
    // Asks for the bound port, because the configured one is 0 and names no real port.
    Reply send(const std::string& bytes) { return split(exchange(host->boundPort(), bytes)); }
    // Runs the event loop for a while instead of sleeping, since the host's sockets and timers
    // work on this thread and would stand still. The extra second in the limit lets the condition,
    // not the timeout, end the wait.
    void serveFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        settleUntil([&] { return std::chrono::steady_clock::now() >= end; },
                    std::chrono::duration<double>(seconds + 1));
    }

    // Declared before the settings because members are initialized in this order and the settings
    // are built from it.
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();
    Settings settings{store};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<RecordingAdvertiser> advertiser = std::make_shared<RecordingAdvertiser>();
    // Long enough by default that a test about something else does not run into either timer; the
    // tests about time set their own values before make().
    std::chrono::milliseconds idle = 10s;
    std::chrono::milliseconds headTime = 5s;
    // Without a value the host has no network address to show, and listenURL falls back to
    // 127.0.0.1.
    std::optional<std::string> address = "10.0.0.7";
    std::shared_ptr<BleJournal> ble = std::make_shared<BleJournal>();
    FakeBlePeripheral* peripheral = nullptr; // the Bluetooth host's current one
    std::unique_ptr<RemoteControlService> host;
    SoundButton alpha, bravo;
};

// ---- Settings and token -----------------------------------------------------------------------------------

TEST_F(LanHostTest, FirstRunIsOffOnTheDefaultPortWithoutAskingTheKeyring) {
    auto& h = make();
    EXPECT_FALSE(h.enabled());
    EXPECT_EQ(h.port(), 7473);
    EXPECT_EQ(h.token(), "");
    EXPECT_TRUE(h.advertiseBonjour());
    EXPECT_FALSE(h.isListening());
    EXPECT_EQ(h.lastClient(), "\u2014");
    EXPECT_EQ(h.bonjourName(), "Quorvales");
    EXPECT_EQ(h.requestCount(), 0);
    EXPECT_EQ(h.lastError(), std::nullopt);
    // While nothing listens, the URL shows the configured port; once the host runs it shows the
    // bound one.
    EXPECT_EQ(h.listenURL(), "http://10.0.0.7:7473");
    EXPECT_EQ(secrets->reads, 0) << "a disabled host leaves the keyring alone";
    expectPeripheralsMade(0);
    // The switch is written back; port and advertising only once a value was stored.
    EXPECT_EQ(store->boolValue("qv.remote.enabled"), false);
    EXPECT_FALSE(store->value("qv.remote.port"));
    EXPECT_FALSE(store->value("qv.remote.bonjour"));
    // Changed after the host was made, and the next line still sees it: the address is looked up
    // at each call, not remembered.
    address.reset();
    EXPECT_EQ(h.listenURL(), "http://127.0.0.1:7473");
}

TEST_F(LanHostTest, AStoredPortOutsideItsRangeIsIgnored) {
    // Valid is 1 to 65535, tried at both ends. 0, 70000 and -1 fall back to 7473, and so does the
    // text "8080": the stored type has to fit too.
    const std::vector<std::pair<SettingsValue, int>> cases{
        {std::int64_t(0), 7473}, {std::int64_t(70000), 7473}, {std::int64_t(-1), 7473},  {std::int64_t(65535), 65535},
        {std::int64_t(1), 1},    {std::string("8080"), 7473}, {std::int64_t(8080), 8080}};
    for (const auto& [stored, port] : cases) {
        // The values go in before make() because the host reads them while it is built; each row
        // therefore gets a fresh host.
        store->set("qv.remote.port", stored);
        store->set("qv.remote.bonjour", false);
        EXPECT_EQ(make().port(), port);
        EXPECT_FALSE(host->advertiseBonjour());
    }
}

TEST_F(LanHostTest, EnablingWithoutATokenMakesOneKeepsItInTheKeyringAndAdvertises) {
    auto& h = make();
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. The setter
    // accepts the 0 that is ignored when it comes from the store.
    h.setPort(0);
    h.setEnabled(true);
    ASSERT_TRUE(h.isListening());
    EXPECT_EQ(h.token().size(), 13u);
    EXPECT_EQ(secrets->secrets[std::string(RemoteControlService::kTokenKey)], h.token());
    EXPECT_TRUE(h.tokenPersistent());
    EXPECT_TRUE(h.authRequired());
    EXPECT_EQ(store->boolValue("qv.remote.enabled"), true);
    EXPECT_NE(h.boundPort(), 0);
    EXPECT_EQ(h.listenURL(), "http://10.0.0.7:" + std::to_string(h.boundPort()));
    EXPECT_EQ(h.bonjourName(), "Quorvales (stage-left)");
    ASSERT_EQ(advertiser->adverts.size(), 1u);
    // The advert names the bound port, not the configured 0, and its token entry is "1" rather
    // than the token itself.
    EXPECT_EQ(advertiser->adverts[0],
              (ServiceAdvert{"Quorvales (stage-left)",
                             "_quorvales._tcp",
                             h.boundPort(),
                             {{"api", "1.2.0"}, {"app", "Quorvales"}, {"path", "/v1"}, {"token", "1"}}}));
    expectPeripheralsMade(1); // the Bluetooth host starts with the listener

    // Re-enabling and the same port restart the host; advertising off publishes nothing on the restart.
    int restarts = 0;
    // A restart signals twice, once stopped and once listening again; counting just the second
    // makes one per restart.
    QObject::connect(&h, &RemoteControlService::listeningChanged, [&] { restarts += h.isListening() ? 1 : 0; });
    h.setEnabled(true);
    h.setPort(0);
    // One restart from enabling again and one from setting the same port: neither call is skipped
    // for being unchanged.
    EXPECT_EQ(restarts, 2);
    h.setAdvertiseBonjour(false);
    EXPECT_EQ(restarts, 3);
    // The first start and the two restarts published one advert each; the third restart, with
    // advertising off, added none.
    EXPECT_EQ(advertiser->adverts.size(), 3u);
    EXPECT_FALSE(advertiser->published);
    EXPECT_EQ(h.bonjourName(), "Quorvales (stage-left)") << "kept from the last advert";

    // Remembered before disabling, so that the last line can knock on the port that was really in
    // use.
    const auto was = h.boundPort();
    h.setEnabled(false);
    EXPECT_FALSE(h.isListening());
    EXPECT_EQ(store->boolValue("qv.remote.enabled"), false);
    EXPECT_FALSE(advertiser->published);
    EXPECT_FALSE(LoopbackClient(was).connected());
}

TEST_F(LanHostTest, AnEnabledHostWaitsForTheKeyringAndKeepsTheTokenItFinds) {
    // With the answer deferred, the state between asking the keyring and hearing from it can be
    // looked at.
    secrets->deferred = true;
    secrets->secrets[std::string(RemoteControlService::kTokenKey)] = kToken;
    store->setBool("qv.remote.enabled", true);
    store->setInt("qv.remote.port", 1); // never reached: the port moves to a free one before the answer
    auto& h = make();
    h.setHandler(guardedRemote(*s, h.hostFacts()));
    EXPECT_FALSE(h.tokenKnown());
    EXPECT_FALSE(h.isListening()) << "no listener before the token is known";
    // Changing the port while the token is unknown must not start the listener early; it just
    // decides where the host will listen once the answer comes.
    h.setPort(0);
    ASSERT_TRUE(settleUntil([&] { return h.isListening(); }, std::chrono::seconds(5)));
    EXPECT_EQ(h.token(), kToken) << "the stored token, not a fresh one";
    // A token that was found is not written back; a write here would mean the host had made or
    // replaced one.
    EXPECT_EQ(secrets->writes, 0);
    expectPeripheralsMade(1);
    EXPECT_EQ(send(withToken("GET", "/v1/health")).status, 200);
}

TEST_F(LanHostTest, ATokenLeftInTheSettingsMovesIntoTheKeyring) {
    // Keyring empty: the old token moves and its key goes.
    store->setString("qv.remote.token", "QV-LEGACY2345");
    // The host is not even enabled, yet the token is already there: an old value in the settings
    // is taken up when the host is built, unlike on a first run, where the keyring is left alone.
    auto& h = make();
    EXPECT_EQ(h.token(), "QV-LEGACY2345");
    EXPECT_EQ(secrets->secrets[std::string(RemoteControlService::kTokenKey)], "QV-LEGACY2345");
    EXPECT_FALSE(store->value("qv.remote.token"));

    // The keyring's own token wins, and the copy in clear still goes.
    store->setString("qv.remote.token", "QV-OLDER23456");
    // The same keyring object serves this second host, so it still holds the token moved by the
    // first one.
    EXPECT_EQ(make().token(), "QV-LEGACY2345");
    EXPECT_FALSE(store->value("qv.remote.token"));

    // No keyring: the old token is used where it is and the host says it lasts for this run.
    auto none = std::make_shared<MemorySecretStore>();
    none->available = false;
    // The replacement has to happen before make(), which hands the pointer to the new host.
    secrets = none;
    store->setString("qv.remote.token", "QV-OLDER23456");
    auto& kept = make();
    EXPECT_EQ(kept.token(), "QV-OLDER23456");
    EXPECT_FALSE(kept.tokenPersistent());
    EXPECT_EQ(store->stringValue("qv.remote.token"), "QV-OLDER23456") << "nowhere safe to move it";
}

TEST_F(LanHostTest, WithoutAKeyringTheTokenLastsForTheRunAndStillGuardsTheHost) {
    secrets->available = false;
    auto& h = make();
    h.setPort(0);
    h.setHandler(guardedRemote(*s, h.hostFacts()));
    h.setEnabled(true);
    ASSERT_TRUE(h.isListening());
    EXPECT_FALSE(h.tokenPersistent());
    EXPECT_EQ(h.token().size(), 13u);
    // A token that cannot be kept is still demanded: the same request gets 401 without it and 200
    // with it.
    EXPECT_EQ(send(request("GET", "/v1/health")).status, 401);
    EXPECT_EQ(send(request("GET", "/v1/health", "X-Quorvales-Token: " + h.token() + "\r\n")).status, 200);
}

// ---- Replies ----------------------------------------------------------------------------------------------

TEST_F(LanHostTest, RepliesAreFramedByteForByte) {
    // Without a handler the request passes the token check and then finds nobody to answer it,
    // which gives 503. The 22 bytes announced are the length of {"error":"no handler"}.
    auto& h = running(false);
    // Before the store's handler is installed.
    auto r = send(withToken("GET", "/v1/health"));
    EXPECT_EQ(r.head,
              "HTTP/1.1 503 Service Unavailable\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 22\r\n"
              "Connection: close\r\n"
              "Access-Control-Allow-Origin: *\r\n"
              "Access-Control-Allow-Headers: Content-Type, Authorization, X-Quorvales-Token, X-Quorvale-Token\r\n"
              "X-Quorvales-API: 1.2.0\r\n"
              "\r\n");
    EXPECT_EQ(r.body, R"({"error":"no handler"})");
    EXPECT_TRUE(r.closed);

    h.setHandler(guardedRemote(*s, h.hostFacts()));
    r = send(withToken("GET", "/v1/health"));
    EXPECT_EQ(r.head.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    // The line end before the name makes the search match a whole header line and not the tail of
    // some longer name.
    EXPECT_NE(r.head.find("\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(r.json(),
              (Json{{"ok", true}, {"alive", true}, {"api", "1.2.0"}, {"companion", "0.0.1"}, {"listening", true}}));

    // The info reply reads the host's facts.
    const Json info = send(withToken("GET", "/v1/info")).json();
    EXPECT_EQ(info["remoteURL"], h.listenURL());
    EXPECT_EQ(info["bonjourName"], "Quorvales (stage-left)");
    EXPECT_EQ(info["authRequired"], true);

    // A preflight needs no token and reaches no handler; it counts only with the token.
    const auto before = h.requestCount();
    for (const std::string& headers : {std::string(), std::string("X-Quorvales-Token: wrong\r\n"),
                                       "X-Quorvales-Token: " + std::string(kToken) + "\r\n"}) {
        // The three requests differ in the token alone and get the same reply; just the third,
        // with the right token, raises the count, hence + 1 below.
        r = send(request("OPTIONS", "/v1/anything", headers));
        EXPECT_EQ(r.head, http::preflightReply());
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(h.requestCount(), before + 1);
}

TEST_F(LanHostTest, RoutesReachTheHandlerAndTheHostCountsTokenedRequests) {
    auto& h = running();
    auto r = send(withToken("GET", "/v1/status?verbose=1"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["remoteURL"], h.listenURL());
    r = send(withToken("get", "/V1/Boards"));
    EXPECT_EQ(r.status, 200) << "method upper-cased, path in any case";
    EXPECT_TRUE(r.json().contains("boards"));
    r = send(withToken("POST", "/v1/nowhere"));
    EXPECT_EQ(r.status, 404);
    // Pins the number of entries in the reply's "try" list, so a change to that list has to be
    // made here as well.
    EXPECT_EQ(r.json()["try"].size(), 19u);
    EXPECT_EQ(r.json()["error"], "unknown path") << r.body;
    EXPECT_EQ(r.json()["path"], "/v1/nowhere");

    const auto count = h.requestCount();
    // A single word, an empty line, a tab that does not separate words, and bytes that are not
    // UTF-8. None carries a token, yet the answer is 400 and not 401: the request line is judged
    // first.
    for (const std::string bad : {"GET\r\n\r\n", "\r\n\r\n", "GET\t/v1/health\r\n\r\n", "\xff\xfe /v1 x\r\n\r\n"}) {
        r = send(bad);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, R"({"error":"bad request"})");
    }
    EXPECT_EQ(h.requestCount(), count) << "an unreadable request line is not counted";

    send(withToken("GET", "/health"));
    EXPECT_EQ(h.lastClient(), "client");
    const std::string token = std::string("X-Quorvales-Token: ") + kToken + "\r\n";
    send(request("GET", "/health", token + "User-Agent: Companion/2\r\n"));
    EXPECT_EQ(h.lastClient(), "Companion/2");
    send(request("GET", "/health", token + "User-Agent: Companion/2\r\nX-Forwarded-For: 10.0.0.9\r\n"));
    EXPECT_EQ(h.lastClient(), "10.0.0.9");
    // Three tokened requests came since the count was taken; the four unreadable ones added
    // nothing.
    EXPECT_EQ(h.requestCount(), count + 3);
}

TEST_F(LanHostTest, AStrangerNeitherNamesItselfOnThePaneNorCountsAndALabelIsCut) {
    auto& h = running();
    const std::string token = std::string("X-Quorvales-Token: ") + kToken + "\r\n";
    ASSERT_EQ(send(request("GET", "/v1/health", token + "User-Agent: Companion/2\r\n")).status, 200);
    const auto count = h.requestCount();
    int changes = 0;
    // Connected after the first good request, so that changes counts what the strangers cause and
    // nothing else.
    QObject::connect(&h, &RemoteControlService::lastClientChanged, [&] { ++changes; });
    QObject::connect(&h, &RemoteControlService::requestCountChanged, [&] { ++changes; });
    // Large, but still under the head limit of 262,144 bytes; the request is therefore read and
    // refused for its token instead of being closed for its size.
    const std::string huge = std::string(200'000, 'x');
    const std::pair<std::string, int> strangers[] = {
        {request("GET", "/v1/health", "User-Agent: intruder\r\n"), 401},
        {request("POST", "/v1/fire", "X-Forwarded-For: 10.0.0.66\r\nX-Quorvales-Token: QV-WRONG23456\r\n"), 401},
        {request("GET", "/v1/health", "User-Agent: " + huge + "\r\n"), 401},
        {request("OPTIONS", "/v1/fire", "User-Agent: intruder\r\n"), 204},
    };
    for (const auto& [bytes, status] : strangers)
        EXPECT_EQ(send(bytes).status, status);
    EXPECT_EQ(h.lastClient(), "Companion/2");
    EXPECT_EQ(h.requestCount(), count);
    EXPECT_EQ(changes, 0);

    // A companion that knows the token still names itself in a few words, however long its header.
    ASSERT_EQ(send(request("GET", "/v1/health", token + "User-Agent: " + huge + "\r\n")).status, 200);
    // The label kept is the cut one, the limit's letters and the ellipsis, so 200,000 characters
    // from a client do not reach the pane.
    EXPECT_EQ(h.lastClient(), std::string(std::size_t(http::kClientLabelLimit), 'x') + "\u2026");
    EXPECT_EQ(h.requestCount(), count + 1);
}

struct TokenCase {
    const char* name;
    std::string headers;
    int status;
};

TEST_F(LanHostTest, TheTokenMatrix) {
    auto& h = running();
    const std::string t = kToken;
    // The bare Authorization value works because the scheme word is merely removed where it
    // occurs. In "token header wins" the right token stands in the weaker header and does not
    // rescue the wrong one in the stronger.
    const TokenCase cases[] = {
        {"token header", "X-Quorvales-Token: " + t + "\r\n", 200},
        {"header name in capitals", "X-QUORVALES-TOKEN: " + t + "\r\n", 200},
        {"spaces around the value", "X-Quorvales-Token:   " + t + " \t\r\n", 200},
        {"the older header", "X-Quorvale-Token: " + t + "\r\n", 200},
        {"Bearer", "Authorization: Bearer " + t + "\r\n", 200},
        {"bare Authorization", "Authorization: " + t + "\r\n", 200},
        {"lower-case bearer", "Authorization: bearer " + t + "\r\n", 401},
        {"token header wins", "X-Quorvales-Token: QV-WRONG23456\r\nAuthorization: Bearer " + t + "\r\n", 401},
        {"none", "", 401},
        {"empty", "X-Quorvales-Token: \r\n", 401},
        {"a prefix", "X-Quorvales-Token: " + t.substr(0, 12) + "\r\n", 401},
        {"one more", "X-Quorvales-Token: " + t + "A\r\n", 401},
        {"other letter case", "X-Quorvales-Token: qv-abcdefghjk\r\n", 401},
    };
    for (const auto& c : cases) {
        const auto r = send(request("GET", "/v1/health", c.headers));
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 401) {
            EXPECT_EQ(r.body, R"({"error":"unauthorized","hint":"X-Quorvales-Token"})") << c.name;
        }
    }
    // An empty token refuses everything but a preflight, whatever is presented.
    h.setToken("");
    // With no token set even an empty value must not match; otherwise a host whose token was
    // cleared would be open to a request that presents nothing.
    for (const std::string headers : {"", "X-Quorvales-Token: \r\n", "Authorization: Bearer \r\n"})
        EXPECT_EQ(send(request("GET", "/v1/health", headers)).status, 401) << headers;
    EXPECT_EQ(send(request("OPTIONS", "/v1/health")).status, 204);
    EXPECT_TRUE(h.isListening()) << "a token change restarts nothing";
}

// ---- Reading a request ------------------------------------------------------------------------------------

struct BodyCase {
    const char* name;
    // The complete header line with its line end, or nothing, so that a row can also misspell the
    // name or leave the line out.
    std::string lengthHeader;
    std::string body;
    RemoteCommand command;
};

TEST_F(LanHostTest, TheBodyIsExactlyTheAnnouncedLength) {
    // Starts without the store's handler so that a recording one can take its place: the rows
    // check which command was understood, not what it does.
    auto& h = running(false);
    std::vector<RemoteCommand> seen;
    h.setHandler([&](const RemoteCommand& c) {
        seen.push_back(c);
        return RemoteResponse{200, Json{{"ok", true}}};
    });
    using C = RemoteCommand;
    const std::string index7 = R"({"index":7})";
    // Index 7 takes 11 bytes. With 5 announced the body is the fragment {"ind, which gives a fire
    // without a target; a length that reads as 0 or less ends the same way. In the last row spaces
    // fill the body to 65,536 bytes, which JSON allows after the value.
    const BodyCase cases[] = {
        {"exact", "Content-Length: 11\r\n", index7, C{C::Fire{std::nullopt, 7}}},
        {"more sent than announced", "Content-Length: 11\r\n", index7 + "garbage", C{C::Fire{std::nullopt, 7}}},
        {"less announced", "Content-Length: 5\r\n", index7, C{C::Fire{}}},
        {"no length", "", index7, C{C::Fire{}}},
        {"letters", "Content-Length: abc\r\n", index7, C{C::Fire{}}},
        {"negative", "Content-Length: -3\r\n", index7, C{C::Fire{}}},
        {"empty value", "Content-Length:\r\n", index7, C{C::Fire{}}},
        {"space before the colon", "Content-Length : 11\r\n", index7, C{C::Fire{}}},
        {"exactly the limit", "Content-Length: 65536\r\n", index7 + std::string(65536 - 11, ' '),
         C{C::Fire{std::nullopt, 7}}},
    };
    for (const auto& c : cases) {
        seen.clear();
        const auto r = send("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: " + std::string(kToken) + "\r\n" +
                            c.lengthHeader + "\r\n" + c.body);
        EXPECT_EQ(r.status, 200) << c.name;
        // Stops the test here if the handler was not called, because the next line reads the first
        // element.
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0], c.command) << c.name;
    }

    // Head and body in pieces, with pauses between them.
    seen.clear();
    // The cuts fall in awkward places: before the token's value, between the last two bytes of the
    // blank line, and inside a JSON key. A host that looked for the blank line within one piece at
    // a time would miss it.
    const auto pieces = served([port = h.boundPort(), index7] {
        LoopbackClient client(port);
        client.send("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: ");
        std::this_thread::sleep_for(50ms);
        client.send(std::string(kToken) + "\r\nContent-Length: 11\r\n\r");
        std::this_thread::sleep_for(50ms);
        client.send("\n{\"ind");
        std::this_thread::sleep_for(50ms);
        client.send("ex\":7}");
        return client.readToEnd();
    });
    EXPECT_EQ(split(pieces).status, 200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (C{C::Fire{std::nullopt, 7}}));
}

TEST_F(LanHostTest, TheTokenAndTheLengthAreJudgedOnTheHeadBeforeAnyBody) {
    auto& h = running(false);
    int handled = 0;
    h.setHandler([&](const RemoteCommand&) {
        ++handled;
        return RemoteResponse{200, Json{{"ok", true}}};
    });
    // Neither waits for the body it announces: the reply comes while the body is still missing.
    const auto early = [&](const std::string& head) {
        // The client runs beside this thread while the host's loop keeps turning; port and head
        // are copied into it.
        return split(served([port = h.boundPort(), head] {
            LoopbackClient client(port);
            client.send(head);
            // Three seconds is less than the idle time of 10 s and the head time of 5 s, so a host
            // that waited for the body would show up as no reply, not as a close by timer.
            return client.readToEnd(3s);
        }));
    };
    auto r = early("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: nope\r\nContent-Length: 1000\r\n\r\n");
    EXPECT_EQ(r.status, 401);
    EXPECT_TRUE(r.closed);
    // 65,537 is one byte over the largest body accepted in the test above.
    r = early("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: " + std::string(kToken) +
              "\r\nContent-Length: 65537\r\n\r\n");
    EXPECT_EQ(r.head.substr(0, 32), "HTTP/1.1 413 Payload Too Large\r\n");
    EXPECT_EQ(r.body, R"({"error":"payload too large"})");
    EXPECT_TRUE(r.closed);
    // Sent with its whole body regardless, the refusal still arrives intact.
    r = send("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: nope\r\nContent-Length: 200000\r\n\r\n" +
             std::string(200000, 'x'));
    // A TCP socket closed with unread input may reset the connection, and the peer can then lose a
    // reply already sent to it. The 200,000 bytes make that happen unless the host deals with the
    // rest of the body.
    EXPECT_EQ(r.status, 401);
    r = send("POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: " + std::string(kToken) +
             "\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'x'));
    EXPECT_EQ(r.status, 413);
    // None of the four requests reached the handler, neither those with a wrong token nor those
    // that were too long.
    EXPECT_EQ(handled, 0);
}

TEST_F(LanHostTest, AHeadMayTakeTheLimitButOneByteMoreClosesWithoutReply) {
    running();
    const std::string start = "GET /v1/health HTTP/1.1\r\nX-Quorvales-Token: " + std::string(kToken) + "\r\nX-Pad: ";
    // The filler is counted so that the head without its blank line is exactly the limit; the
    // length of the start may change freely.
    const std::string full = start + std::string(http::kHeadLimit - start.size(), 'a');
    ASSERT_EQ(full.size(), http::kHeadLimit);
    auto r = send(full + "\r\n\r\n");
    EXPECT_EQ(r.status, 200) << "262,144 bytes before the blank line are read";

    // No blank line follows: the host has to close on the first byte too many, without waiting for
    // more to judge by.
    r = send(full + "a");
    EXPECT_TRUE(r.closed);
    EXPECT_TRUE(r.empty()) << "closed without a reply";
    r = send(full + "a\r\n\r\n");
    EXPECT_TRUE(r.empty()) << "a longer head is refused even when its blank line came with it";
}

TEST_F(LanHostTest, AnIdleConnectionAndAHeadThatTricklesPastItsTimeAreClosedWithoutReply) {
    // The two times lie far apart so that the time measured tells which timer closed a connection.
    idle = 300ms;
    headTime = 1500ms;
    auto& h = running();
    const auto port = h.boundPort();
    using Clock = std::chrono::steady_clock;
    // The clock starts before the first byte is sent and stops when the host has closed; the 8 s
    // are just an upper bound.
    const auto timed = [](LoopbackClient& client, Clock::time_point t0) {
        auto r = client.readToEnd(8s);
        return std::make_pair(r, Clock::now() - t0);
    };
    // Each client has its own thread, because this one must run the host's event loop meanwhile.
    auto silent = std::async(std::launch::async, [port, timed] {
        LoopbackClient client(port);
        const auto t0 = Clock::now();
        client.send("GET /v1/health HTTP/1.1\r\n");
        return timed(client, t0);
    });
    // One byte each 100 ms: never idle for 300 ms, and the head never whole.
    auto trickle = std::async(std::launch::async, [port, timed] {
        LoopbackClient client(port);
        const auto t0 = Clock::now();
        // The sender works beside the reader on the same client. Its future is declared after the
        // client, so it is destroyed first, and that destructor waits for the sender to finish
        // before the client goes.
        auto sending = std::async(std::launch::async, [&client] {
            // The head is 78 bytes, so at one each 100 ms it would need about 7.7 s to be whole;
            // after the 1.5 s allowed some 15 have come. The loop ends early once a send fails.
            const std::string req = withToken("GET", "/v1/health") + std::string(5000, 'x');
            for (std::size_t i = 0; i < 80 && client.send(req.substr(i, 1)); ++i)
                std::this_thread::sleep_for(100ms);
        });
        return timed(client, t0);
    });
    // A head in pieces that is whole well within its time is served.
    auto slow = std::async(std::launch::async, [port] {
        LoopbackClient client(port);
        const std::string req = withToken("GET", "/v1/health");
        // Gaps of 100 ms stay under the idle time, and about 300 ms in all stays under the head's
        // 1.5 s, so neither timer may fire.
        for (std::size_t i = 0; i < 3; ++i) {
            client.send(req.substr(i, 1));
            std::this_thread::sleep_for(100ms);
        }
        client.send(req.substr(3));
        return client.readToEnd(5s);
    });
    // Looks without waiting. A get() on an unfinished future would block the thread that serves
    // the clients, and neither would get further.
    const auto ready = [](auto& f) { return f.wait_for(0s) == std::future_status::ready; };
    ASSERT_TRUE(settleUntil([&] { return ready(silent) && ready(trickle) && ready(slow); }, std::chrono::seconds(20)));
    const auto [quiet, quietTook] = silent.get();
    EXPECT_TRUE(quiet.closed);
    EXPECT_EQ(quiet.bytes, "") << "closed without a reply";
    // The lower bound leaves 50 ms of slack for timer precision; the upper one stays below the
    // head time, which proves that the idle timer closed it.
    EXPECT_GE(quietTook, 250ms);
    EXPECT_LT(quietTook, 1400ms) << "the idle time, not the head's";
    const auto [trickled, trickleTook] = trickle.get();
    EXPECT_TRUE(trickled.closed);
    EXPECT_EQ(trickled.bytes, "") << "closed without a reply";
    EXPECT_GE(trickleTook, 1400ms);
    // Less than the 7.7 s after which the trickled head would have been whole, so the close cannot
    // have come from a finished request.
    EXPECT_LT(trickleTook, 6s) << "bytes now and then do not keep a head open";
    EXPECT_EQ(split(slow.get()).status, 200);
}

TEST_F(LanHostTest, APeerThatStopsSendingIsAnsweredOnlyWhenItsRequestIsWhole) {
    // Longer than the 4 s the client reads, so that a close seen by the client is not the idle
    // timer's.
    idle = 5s;
    auto& h = running();
    const auto halfClosed = [port = h.boundPort()](std::string bytes) {
        return split(served([port, bytes] {
            LoopbackClient client(port);
            client.send(bytes);
            // Ends the sending direction alone; the client can still read what the host answers.
            client.shutdownWrite();
            const auto t0 = std::chrono::steady_clock::now();
            auto r = client.readToEnd(4s);
            // A close that took more than 2 s is marked as none, so the checks on closed below
            // also demand that it came promptly.
            if (std::chrono::steady_clock::now() - t0 > 2s) r.closed = false; // only the idle timer ended it
            return r;
        }));
    };
    auto r = halfClosed(withToken("POST", "/v1/fire", R"({"index":0})"));
    EXPECT_EQ(r.status, 200) << "a whole request, then the end of sending (a script piping into nc)";
    EXPECT_TRUE(r.closed);
    for (const std::string& partial :
         {std::string("GET /v1/health HTTP/1.1\r\n"), withToken("POST", "/v1/fire", R"({"index":0})").substr(0, 70)}) {
        // Both pieces break off inside the head: the first after the request line, the second at
        // byte 70, within the token's value, which ends at 73.
        r = halfClosed(partial);
        EXPECT_TRUE(r.closed) << "closed as soon as the peer stops, without waiting to be idle";
        EXPECT_TRUE(r.empty()) << partial;
    }
}

/// Loopback addresses to connect from, each a peer of its own.
const char* peerAddress(int i) {
    static const char* const addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    return addresses[i];
}

TEST_F(LanHostTest, OnlyConnectionsWhoseHeadIsOverdueGiveWayAndATokenedRequestIsServedBesideTricklers) {
    headTime = 60s; // room comes from the limits alone here
    auto& h = running();
    const auto port = h.boundPort();
    using Clients = std::vector<std::unique_ptr<LoopbackClient>>;
    // Opened while the host serves: more connections than the listener's backlog would wait for it.
    const auto open = [port](Clients& clients, const char* from, std::size_t n) {
        served([&] {
            for (std::size_t i = 0; i < n; ++i) {
                clients.push_back(std::make_unique<LoopbackClient>(port, from));
                // A single byte that could start a GET: the head is begun and not whole, so the
                // connection holds its place without having shown a token.
                clients.back()->send("G"); // as if more were coming
            }
            return true;
        });
    };
    const auto closed = [](Clients& clients) {
        return std::count_if(clients.begin(), clients.end(), [](auto& c) { return c->closedNow(); });
    };
    const auto tokened = [port](const char* from) {
        return split(served([port, from] {
            LoopbackClient client(port, from);
            client.send(withToken("GET", "/v1/health"));
            return client.readToEnd(5s);
        }));
    };
    // How many connections one address may hold before they have shown a token; the test fills
    // exactly this many.
    const auto share = std::int64_t(RemoteControlService::kMaxUnprovenPerPeer);
    // Waits a tenth of a second past the due time, so that the heads still missing then are
    // overdue when the next request arrives.
    const auto overdue = [&] { serveFor(std::chrono::duration<double>(RemoteControlService::kHeadDue).count() + 0.1); };

    // One device opens its whole share of connections whose heads have not come: each keeps its place while
    // its head may still be on its way, and one more is told the host is busy rather than reset. A machine
    // that cannot open them and ask within the head's due time (a sanitized build under load) finds them
    // overdue already, and starts again.
    Clients device;
    std::optional<decltype(tokened(nullptr))> asked;
    std::int64_t servedBefore = 0;
    std::chrono::steady_clock::duration took{};
    for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
        // The former attempt's clients go and the host is seen empty before counting again;
        // leftovers would use up part of the share.
        device.clear();
        ASSERT_TRUE(settleUntil([&] { return h.openConnections() == 0; }, std::chrono::seconds(5)));
        // Taken anew in each attempt, because a tokened request served in a failed attempt has
        // already raised the count.
        servedBefore = h.requestCount();
        const auto started = std::chrono::steady_clock::now();
        open(device, nullptr, std::size_t(share));
        ASSERT_TRUE(settleUntil([&] { return h.openConnections() == std::size_t(share); }, std::chrono::seconds(5)));
        auto answer = tokened(nullptr);
        took = std::chrono::steady_clock::now() - started;
        // Just a run that finished before the first head could be overdue proves anything: a later
        // one may find room because a place was given up, and answer 200.
        if (took < RemoteControlService::kHeadDue) asked = std::move(answer); // only an attempt in time tells
    }
    if (!asked)
        GTEST_SKIP() << "this machine took " << std::chrono::duration<double>(took).count() << " s to open " << share
                     << " connections and ask, past the head's due time, in every attempt";
    const auto& busy = *asked;
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.json(), (Json{{"error", "busy"}}));
    EXPECT_TRUE(busy.closed);
    EXPECT_EQ(closed(device), 0) << "no head that may still come is cut off";

    // Once their heads are overdue, the device's oldest gives way to its tokened request.
    overdue();
    EXPECT_EQ(tokened(nullptr).status, 200);
    EXPECT_EQ(closed(device), 1);
    EXPECT_TRUE(device.front()->closedNow()) << "the oldest went";
    // The connection that gave way is gone and the tokened one has been answered and closed, which
    // leaves one fewer than the share.
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == std::size_t(share - 1); }, std::chrono::seconds(5)));

    // Three more addresses fill every place with strangers; a tokened request from a fifth takes the place
    // of an overdue one of the address that holds the most, the device.
    Clients others;
    // Three times 11 are 33, which with the share - 1 still open must make exactly
    // kMaxConnections; the wait below fails if either constant changes without this number.
    for (int p = 0; p < 3; ++p)
        open(others, peerAddress(p), 11);
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == RemoteControlService::kMaxConnections; },
                            std::chrono::seconds(5)));
    overdue();
    EXPECT_EQ(tokened(peerAddress(4)).status, 200);
    // The device holds more places than any of the three others with 11 each, so it loses a second
    // connection and they lose none.
    EXPECT_EQ(closed(device), 2);
    EXPECT_EQ(closed(others), 0);
    // The two counted are the tokened requests answered 200, one from the device and one from the
    // fifth address.
    EXPECT_EQ(h.requestCount() - servedBefore, 2) << "the busy answer came before any head was read";
}

TEST_F(LanHostTest, ABurstBeyondOneAddressesShareIsServedWhole) {
    auto& h = running();
    const auto port = h.boundPort();
    // A companion's burst: every connection opened before the host reads any, each asking at once. The
    // host takes them together, more than an address may hold unread; every one is answered.
    constexpr std::size_t kBurst = RemoteControlService::kMaxConnections + 32;
    const auto statuses = served([port] {
        std::vector<std::unique_ptr<LoopbackClient>> burst;
        // Each request is sent as soon as its connection opens, and no reply is read until the
        // last one is out, so the host sees them as one burst.
        for (std::size_t i = 0; i < kBurst; ++i) {
            burst.push_back(std::make_unique<LoopbackClient>(port));
            burst.back()->send(withToken("GET", "/v1/health"));
        }
        std::vector<int> out;
        // Read in the order of opening, whatever order the host answers in: each reply waits in
        // its own client's socket.
        for (auto& c : burst)
            out.push_back(split(c->readToEnd(10s)).status);
        return out;
    });
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), std::ptrdiff_t(kBurst))
        << "answered otherwise: " << ::testing::PrintToString(statuses);
    EXPECT_EQ(h.requestCount(), std::int64_t(kBurst));
}

TEST_F(LanHostTest, AFloodIsTakenAndAnsweredABoundedNumberATurnOfTheEventLoop) {
    // Taken all in one turn, a flood would hold the main thread for as long as a client kept reconnecting,
    // and every connection closed meanwhile with it (its deletion waits for the loop). A flood of
    // connections the system has queued before the host's loop runs is taken a share a turn; then their
    // requests, all whole at once, are answered a share a turn. Every one is answered.
    constexpr std::size_t kFlood =
        4 * std::max(RemoteControlService::kAcceptsPerTurn, RemoteControlService::kAnswersPerTurn);
    auto& h = running();
    // Opened on this thread while the host's loop is not running, so the system queues them and
    // the host finds the whole flood at its first turn.
    std::vector<std::unique_ptr<LoopbackClient>> flood;
    for (std::size_t i = 0; i < kFlood; ++i)
        flood.push_back(std::make_unique<LoopbackClient>(h.boundPort()));

    // The open connections at every turn: a queued call that queues itself again runs once a turn (what is
    // queued meanwhile waits for the next).
    std::vector<std::size_t> open{h.openConnections()};
    // The queued calls belong to this object. When it is destroyed those still waiting are
    // dropped, so none runs later with references to the locals of this test.
    QObject turns;
    std::function<void()> turn = [&] {
        open.push_back(h.openConnections());
        // The call is queued with a copy of the function, and it queues its successor when it
        // runs; that keeps one sample per turn going until the test ends.
        QMetaObject::invokeMethod(&turns, turn, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&turns, turn, Qt::QueuedConnection);
    // The largest step between two neighbouring samples in one direction. With samples 0, 8, 16,
    // 12 it is 8 rising and 4 falling.
    const auto most = [&](bool rising) {
        std::size_t step = 0;
        for (std::size_t i = 1; i < open.size(); ++i)
            if (rising == (open[i] > open[i - 1]))
                step = std::max(step, rising ? open[i] - open[i - 1] : open[i - 1] - open[i]);
        return step;
    };
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == kFlood; }, 5s));
    EXPECT_LE(most(true), RemoteControlService::kAcceptsPerTurn) << "taken in one turn";

    // The samples start afresh from the full number, so the falling steps are measured from there
    // and the accepting phase is left out.
    open = {h.openConnections()};
    for (auto& client : flood)
        client->send(withToken("GET", "/v1/health"));
    // No open connection left means each was answered and closed; the clients read their replies
    // afterwards.
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == 0; }, 5s));
    EXPECT_LE(most(false), RemoteControlService::kAnswersPerTurn) << "answered in one turn";
    for (auto& client : flood)
        EXPECT_EQ(split(client->readToEnd(5s)).status, 200);
    EXPECT_EQ(h.requestCount(), std::int64_t(kFlood));
}

TEST_F(LanHostTest, ATokenedConnectionKeepsItsPlaceAndOneMoreIsToldTheHostIsBusyWhenNoneCanGiveWay) {
    auto& h = running();
    const auto port = h.boundPort();
    // Four peers, every place a tokened request still waiting for its body.
    const std::string head =
        "POST /v1/fire HTTP/1.1\r\nX-Quorvales-Token: " + std::string(kToken) + "\r\nContent-Length: 11\r\n\r\n";
    constexpr std::size_t kAll = RemoteControlService::kMaxConnections;
    std::vector<std::unique_ptr<LoopbackClient>> held;
    served([&] { // while the host serves: more than the listener's backlog would wait for it
        for (std::size_t i = 0; i < kAll; ++i) {
            // The places are spread over four addresses, so that the limit on the total is met and
            // not that on a single address.
            held.push_back(std::make_unique<LoopbackClient>(port, peerAddress(int(i % 4))));
            held.back()->send(head);
        }
        return true;
    });
    // The count reaches kAll although no body has come: a request is counted once its head has
    // shown the token.
    ASSERT_TRUE(settleUntil([&] { return h.requestCount() == std::int64_t(kAll); }, std::chrono::seconds(5)));
    ASSERT_EQ(h.openConnections(), kAll);
    // One extra from an address that already holds places and one from an address that holds none:
    // neither may push out a connection that has shown its token.
    for (const char* from : {peerAddress(0), peerAddress(4)}) {
        LoopbackClient extra(port, from);
        ASSERT_TRUE(extra.connected());
        extra.send(withToken("GET", "/v1/health"));
        ASSERT_TRUE(settleUntil([&] { return extra.closedNow(); }, std::chrono::seconds(5)));
        // Collected while waiting for the close, so the reply is put together from that text and
        // marked as closed.
        const auto busy = split({extra.early, true});
        EXPECT_EQ(busy.status, 503) << extra.early;
        EXPECT_EQ(busy.json(), (Json{{"error", "busy"}}));
    }
    // Gives the host a moment more, so that a held connection it was about to close would show as
    // closed below.
    serveFor(0.05);
    for (auto& c : held)
        EXPECT_FALSE(c->closedNow());
    EXPECT_EQ(h.openConnections(), kAll);

    // The ones held open still get their replies; then the next is served.
    held[1]->send(R"({"index":0})");
    ASSERT_TRUE(settleUntil([&] { return held[1]->closedNow(); }, std::chrono::seconds(5)));
    EXPECT_EQ(split({held[1]->early, true}).status, 200);
    held[1]->close();
    // One place is free again, and a request that would have been told "busy" a moment ago is
    // served.
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == kAll - 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(send(withToken("GET", "/v1/health")).status, 200);
}

// A companion's burst: 32 tokened requests at a time from one address, beside 40 connections from the same
// address that trickle a byte now and then and come back when closed. Every tokened request is answered.
TEST_F(LanHostTest, ACompanionsBurstBesideTricklersFromItsOwnAddressIsServedWhole) {
    auto& h = running();
    const auto port = h.boundPort();
    std::atomic<bool> stop{false};
    // Runs outside the test's thread for the whole burst. The slots start empty, and one whose
    // connection was closed is opened again, so the pressure on the address does not let up as the
    // host closes them.
    std::thread trickle([&] {
        std::vector<std::unique_ptr<LoopbackClient>> clients(40);
        while (!stop) {
            for (auto& c : clients) {
                if (!c || c->closedNow()) c = std::make_unique<LoopbackClient>(port);
                c->send("G");
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    constexpr int kClients = 32, kEach = 25;
    std::atomic<int> answered{0};
    std::vector<std::string> failures;
    // Guards the list of failures, which several threads append to; the counter is atomic and
    // needs no lock.
    std::mutex failed;
    const auto burst = served([&] {
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&] {
                // 32 clients with 25 requests each make 800, one connection per request.
                for (int n = 0; n < kEach; ++n) {
                    LoopbackClient client(port);
                    client.send(withToken("GET", "/v1/health"));
                    const auto reply = split(client.readToEnd(5s));
                    if (reply.status == 200) {
                        ++answered;
                    } else {
                        std::lock_guard lock(failed);
                        failures.push_back(std::to_string(reply.status) + (reply.closed ? " closed" : " open"));
                    }
                }
            });
        // Joined before the lambda returns, so no client thread outlives the counters it refers
        // to.
        for (auto& c : clients)
            c.join();
        return true;
    });
    // Must come before the assertion: leaving the test with the thread still joinable would end
    // the whole program.
    stop = true;
    trickle.join();
    ASSERT_TRUE(burst);
    EXPECT_EQ(answered.load(), kClients * kEach) << testing::PrintToString(failures);
    // Exactly the 800 tokened requests: the tricklers, which show no token, add nothing however
    // often they come back.
    EXPECT_EQ(h.requestCount(), kClients * kEach);
}

TEST_F(LanHostTest, AfterStopAPendingRequestIsClosedWithoutReplyAndNoneIsAccepted) {
    auto& h = running();
    const auto port = h.boundPort();
    LoopbackClient pending(port);
    // The first 60 bytes end right before the token's value, so the host holds an unfinished head
    // when it is stopped.
    pending.send(withToken("POST", "/v1/fire", R"({"index":2})").substr(0, 60));
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == 1; }, std::chrono::seconds(5)));
    h.stop();
    EXPECT_FALSE(h.isListening());
    EXPECT_EQ(advertiser->withdrawals, 1);
    // The rest makes the request whole, but too late: it gets no reply and nothing plays.
    pending.send(withToken("POST", "/v1/fire", R"({"index":2})").substr(60));
    ASSERT_TRUE(settleUntil([&] { return pending.closedNow(); }, std::chrono::seconds(5)));
    EXPECT_EQ(pending.early, "");
    EXPECT_FALSE(s->engine().isPlaying());
    EXPECT_FALSE(LoopbackClient(port).connected());
}

TEST_F(LanHostTest, APortInUseLeavesTheHostStoppedWithTheReason) {
    QTcpServer taken;
    // Holds the port on all addresses, so the host's own attempt to listen on it has to fail.
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    auto& h = make();
    h.setToken(kToken);
    h.setPort(taken.serverPort());
    h.setEnabled(true);
    EXPECT_FALSE(h.isListening());
    ASSERT_TRUE(h.lastError());
    EXPECT_FALSE(h.lastError()->empty());
    expectPeripheralsMade(0); // no Bluetooth without the listener
    EXPECT_TRUE(advertiser->adverts.empty());

    // The host stayed enabled after the failure, so a new port alone makes it try again; success
    // clears the error and starts the Bluetooth host too.
    h.setPort(0);
    EXPECT_TRUE(h.isListening());
    EXPECT_EQ(h.lastError(), std::nullopt);
    expectPeripheralsMade(1);
}

// ---- With the store ---------------------------------------------------------------------------------------

TEST_F(LanHostTest, AFireOverTheNetworkSoundsAndAStopSilences) {
    running();
    auto r = send(withToken("POST", "/v1/fire", R"({"index":2})"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json(), (Json{{"ok", true}, {"fired", "Bravo"}, {"id", bravo.id.string()}}));
    rig.advance(0.3);
    // 0.5 is Bravo's level; Alpha would give 0.25, so this also shows that the index reached the
    // right pad.
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f, 0.01f) << "Bravo plays at its level";

    r = send(withToken("POST", "/v1/stop"));
    EXPECT_EQ(r.json(), (Json{{"ok", true}, {"action", "hardStop"}}));
    rig.settle();
    // What was captured before the stop goes, so that the check below hears just the time after
    // it; a negative result there means no sample rose above the threshold.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_LT(rig.firstAbove(0.001f), 0) << "silence after the hard stop";

    // Without the token nothing sounds.
    r = send(request("POST", "/v1/fire", "", R"({"index":0})"));
    EXPECT_EQ(r.status, 401);
    // Cleared once more before listening, so that the silence checked belongs to the refused
    // request.
    rig.hardware->clearCapture();
    rig.advance(0.2);
    EXPECT_LT(rig.firstAbove(0.001f), 0);
}

TEST_F(LanHostTest, ACompanionWriteTakesTheSameRoadToTheStore) {
    auto& h = running(false);
    // The pointer is set by the factory when the listener starts; without it the next lines would
    // have nothing to drive.
    ASSERT_TRUE(peripheral);
    peripheral->report(BlePeripheral::State::PoweredOn);
    peripheral->added();
    // Before the store's handler is in, a write is answered and runs into nothing.
    peripheral->write({R"({"op":"fire","index":2})"});
    rig.settle();
    rig.advance(0.2);
    EXPECT_LT(rig.firstAbove(0.001f), 0);

    h.setHandler(guardedRemote(*s, h.hostFacts()));
    // The same bytes as the write that went unheard, so the handler installed in between is what
    // makes the difference.
    peripheral->write({R"({"op":"fire","index":2})"});
    rig.settle();
    rig.advance(0.3);
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f, 0.01f) << "Bravo, fired from the companion";

    // The LAN host's stop takes the Bluetooth host down with it.
    ble->clear();
    h.setEnabled(false);
    // The order matters: advertising ends, then the services go, then the peripheral itself. The
    // journal is shared with the fixture and can be read after that; the bare pointer must not be
    // used any more.
    EXPECT_EQ(ble->calls, (std::vector<std::string>{"stopAdvertising", "removeAllServices", "destroyed"}));
}

TEST_F(LanHostTest, RandomRequestsEndInARepliesOrACloseNeverACrashOrAHang) {
    // Many of the requests never become whole and end by this timer. A thread handles 40 of them
    // one after another, so even if each waited 200 ms that is 8 s, well within the 60 s allowed.
    idle = 200ms;
    auto& h = running();
    const auto port = h.boundPort();
    const std::vector<std::string> methods{"GET", "POST", "OPTIONS", "PUT", "get", "", "G\xc3\x89T"};
    const std::vector<std::string> paths{"/v1/health",
                                         "/v1/status",
                                         "/v1/boards",
                                         "/v1/pads",
                                         "/v1/stacks",
                                         "/v1/select-board",
                                         "/v1/select-page",
                                         "/v1/workspace",
                                         "/v1/master-volume",
                                         "/v1/standby",
                                         "/v1/nope",
                                         "/",
                                         "//",
                                         "?",
                                         "/v1/fire-selected"};
    // A fixed seed, with the requests made before the threads start, gives the same ones on each
    // run, so a failure can be repeated.
    std::mt19937 random(25);
    const auto text = [&](std::size_t max) {
        std::string s(random() % (max + 1), '\0');
        for (auto& c : s)
            c = char(random() % 256);
        return s;
    };
    std::vector<std::string> requests;
    for (int i = 0; i < 320; ++i) {
        // A quarter is raw bytes, a quarter has a blank line in its midst, and half is built like
        // a request, so that enough of them get past the first checks.
        switch (random() % 4) {
        case 0: requests.push_back(text(400)); break; // bytes of anything
        case 1: requests.push_back(text(60) + "\r\n\r\n" + text(100)); break;
        default: {
            std::string headers =
                random() % 3 ? std::string("X-Quorvales-Token: ") + kToken + "\r\n" : text(30) + "\r\n";
            const std::string body =
                random() % 2 ? text(80) : R"({"index":)" + std::to_string(int(random() % 300) - 50) + "}";
            // Mostly the true size, one time in five any number below 200,000, and one time in
            // seven 90 less. No body here reaches 90 bytes, so a true size less 90 is negative: 13
            // becomes -77.
            const long announced =
                long(random() % 5 == 0 ? random() % 200000 : body.size()) - (random() % 7 == 0 ? 90 : 0);
            headers += "Content-Length: " + std::to_string(announced) + "\r\n";
            requests.push_back(methods[random() % methods.size()] + " " + paths[random() % paths.size()] +
                               " HTTP/1.1\r\n" + headers + "\r\n" + body);
        }
        }
    }
    // 503 is missing on purpose: a handler is installed, and eight clients with one connection
    // each do not fill the host.
    const std::set<int> statuses{200, 204, 400, 401, 404, 413};
    std::vector<std::future<std::vector<LoopbackClient::Received>>> clients;
    for (int t = 0; t < 8; ++t)
        clients.push_back(std::async(std::launch::async, [&, t] {
            std::vector<LoopbackClient::Received> out;
            // Thread t takes requests t, t + 8, t + 16 and so on, so the eight share the list
            // without overlap or locking.
            for (std::size_t i = std::size_t(t); i < requests.size(); i += 8) {
                LoopbackClient client(port);
                client.send(requests[i]);
                out.push_back(client.readToEnd(5s));
            }
            return out;
        }));
    ASSERT_TRUE(settleUntil(
        [&] {
            for (auto& c : clients)
                if (c.wait_for(0s) != std::future_status::ready) return false;
            return true;
        },
        std::chrono::seconds(60)));
    for (auto& c : clients)
        for (const auto& r : c.get()) {
            EXPECT_TRUE(r.closed) << "every connection ends";
            if (r.bytes.empty()) continue; // closed without a reply: incomplete, too long or idle
            const Reply reply = split(r);
            EXPECT_TRUE(statuses.count(reply.status)) << r.bytes.substr(0, 200);
            // A 204 has no body to parse; any other reply must be JSON, errors included.
            if (reply.status != 204) {
                EXPECT_NO_THROW((void)reply.json()) << reply.body;
            }
        }
    EXPECT_TRUE(h.isListening());
    EXPECT_EQ(send(withToken("GET", "/v1/health")).status, 200) << "still serving";
    // After all that no connection may be left behind in the host, and a plain request was still
    // answered.
    ASSERT_TRUE(settleUntil([&] { return h.openConnections() == 0; }, std::chrono::seconds(5)));
}

} // namespace
