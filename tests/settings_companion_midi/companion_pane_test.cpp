// The Companion pane in front of the real LAN host on 127.0.0.1 (a keyring in memory, a recording DNS-SD
// advertiser, a fake Bluetooth peripheral) and a real store: its texts and defaults, switching the host
// on, moving it to another port, the masked token that is never an open door, the copy buttons, the
// port's bounds and a listener that cannot start.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

#include "PaneDriver.h"
#include "control/hosts/RemoteControlService.h"
#include "control_hosts_ble/FakeBlePeripheral.h"
#include "platform/credentials/MemorySecretStore.h"
#include "platform/settings/Settings.h"
#include "settings/PaneTestSupport.h"
#include "settings/panes/CompanionPane.h"
#include "store/core/SettingKeys.h"
#include "store/shell/ShellState.h"
#include "support/LoopbackClient.h"
#include "support/PlaybackRig.h"
#include "support/RecordingAdvertiser.h"
#include "support/RemoteFaces.h"

namespace qv::test {
namespace {

/// The HTTP status of GET /v1/health carrying `token` (none: no token header) and `headers`; 0 when
/// nothing answered.
int health(std::uint16_t port, const std::optional<std::string>& token, const std::string& headers = "") {
    // `headers` is put in as it stands, so each header line in it must bring its own CRLF. The
    // blank line that ends the request is added when it is sent.
    std::string request = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    // No token and an empty token are different requests: the first leaves the header out, the
    // second sends it with nothing after the name.
    if (token) request += "X-Quorvales-Token: " + *token + "\r\n";
    const auto reply = exchange(port, request + "\r\n").bytes;
    // The status is the three characters after the nine of "HTTP/1.1 ", so "HTTP/1.1 401 ..."
    // gives 401. An empty reply fails the prefix test and gives 0, which tells a port where nobody
    // listens from a host that refuses.
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
}

// The settings, keyring, advertiser and Bluetooth journal are shared objects that outlive a host,
// so a second host finds what the first one left. PaneDriver's `pane` owns the widget; `p` is the
// same object under its own type and dangles once `pane` is reset.
struct CompanionPaneTest : GuiFirst, PlaybackTest, PaneDriver {
    std::shared_ptr<SettingsStore> stored = makeMemorySettingsStore();
    Settings settings{stored};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<RecordingAdvertiser> advertiser = std::make_shared<RecordingAdvertiser>();
    std::shared_ptr<BleJournal> ble = std::make_shared<BleJournal>();
    std::unique_ptr<RemoteControlService> host;
    CompanionPane* p = nullptr;

    void SetUp() override {
        PlaybackTest::SetUp();
        makeHostAndPane();
    }
    /// A new run over the same settings and keyring.
    void makeHostAndPane() {
        // The pane is built over the host, so it goes first. The host is reset here too, not just
        // replaced below, so that the old one is gone before a new one is constructed over the
        // same settings and keyring.
        pane.reset();
        host.reset();
        RemoteControlOptions o;
        o.secrets = secrets;
        o.advertiser = advertiser;
        o.blePeripherals = [this]() -> std::unique_ptr<BlePeripheral> {
            return std::make_unique<FakeBlePeripheral>(ble);
        };
        o.computerName = [] { return std::string("stage-left"); };
        o.localAddress = [] { return std::optional<std::string>("127.0.0.1"); };
        host = std::make_unique<RemoteControlService>(settings, std::move(o));
        // The handler is made from the host's own facts, so it can be set only once the host
        // exists. It is in place before the pane is shown and before a test can switch the host
        // on.
        host->setHandler(guardedRemote(*s, host->hostFacts()));
        p = &show(new CompanionPane(*host, s->shell()));
    }
    void TearDown() override {
        // `host` is a member of this fixture while `pane` belongs to a base, and members are
        // destroyed before bases. Left to the destructors, the host would go while the pane still
        // stood over it, hence the explicit order.
        pane.reset();
        host.reset();
        rig.settle();
    }
    QString status() const { return p->statusLabel()->text(); }
    std::string statusMessage() const { return s->shell().statusMessage(); }
};

TEST_F(CompanionPaneTest, FirstRunShowsTheHostOffWithItsDefaults) {
    EXPECT_EQ(cardTitles(*p),
              (QStringList{"Companion 0.0.1 \u00b7 pair phone", "How to connect", "Host contract 1.2.0"}));
    EXPECT_FALSE(p->enableToggle()->isChecked());
    EXPECT_TRUE(p->bonjourToggle()->isChecked());
    EXPECT_EQ(p->portField()->text(), "7473");
    EXPECT_EQ(p->tokenField()->text(), "");
    EXPECT_FALSE(p->tokenField()->placeholderText().isEmpty());
    EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(p->copyTokenButton()->isEnabled());
    EXPECT_EQ(status(), "Off");
    EXPECT_EQ(p->urlLabel()->text(), "http://127.0.0.1:7473");
    EXPECT_TRUE(p->bonjourLabel()->isVisible());
    // With the host off the row names no computer; once it is switched on, "(stage-left)" is
    // added.
    EXPECT_EQ(p->bonjourLabel()->text(), "Quorvales \u00b7 _quorvales._tcp");
    EXPECT_FALSE(p->errorLabel()->isVisible());
    EXPECT_EQ(p->footerLabel()->text(),
              "Last client: \u2014 \u00b7 0 req \u00b7 contract 1.2.0 \u00b7 Companion 0.0.1");
    // value(0) gives an empty string when no such label is found, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(labelTexts(*p, "companionTokenNote").value(0).contains("token is required"));
    const QStringList routes = CompanionPane::routeSheet().split('\n');
    // An ASSERT, because the lines below index up to routes[8].
    ASSERT_EQ(routes.size(), 9);
    EXPECT_EQ(routes[0], "GET  /v1/health \u00b7 /v1/info \u00b7 /v1/status");
    EXPECT_EQ(routes[6], "POST /v1/standby {\"delta\":\u00b11} \u00b7 /v1/reset-playhead");
    EXPECT_EQ(routes[7], "");
    EXPECT_EQ(routes[8], "Discover: Bonjour _quorvales._tcp. Same Wi\u2011Fi required.");
    EXPECT_EQ(labelTexts(*p, "companionGuide").value(0).split('\n').size(), 4);
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    EXPECT_EQ(host->isListening(), false) << "showing the pane starts nothing";
    renderPane([this](QWidget* parent) { return new CompanionPane(*host, s->shell(), parent); }, "companion_pane");
}

TEST_F(CompanionPaneTest, SwitchingOnShowsStartingThenListeningAndAToken) {
    host->setPort(freePort());
    QStringList seen;
    // Each entry is the text the pane shows at the moment of the signal. Qt runs directly
    // connected slots in the order of connection, and the pane was built before these were added,
    // so it has had its turn first.
    for (auto signal : {&RemoteControlService::enabledChanged, &RemoteControlService::listeningChanged})
        QObject::connect(host.get(), signal, [&] { seen << status(); });
    ASSERT_TRUE(click(p->enableToggle()));
    // The listener comes up some time after the click, so the test waits for it, five seconds at
    // most.
    ASSERT_TRUE(settleUntil([&] { return host->isListening(); }, std::chrono::seconds(5)));
    EXPECT_EQ(seen.value(0), "Starting\u2026");
    EXPECT_EQ(seen.last(), "Listening");
    EXPECT_EQ(status(), "Listening");
    EXPECT_EQ(p->statusLabel()->palette().color(QPalette::WindowText), toQColor(QVColor::playlist));
    // Switched on without a token, the host made one: it is never an open door.
    EXPECT_EQ(host->token().size(), 13u);
    EXPECT_EQ(p->tokenField()->text(), QString::fromStdString(host->token()));
    EXPECT_TRUE(p->copyTokenButton()->isEnabled());
    EXPECT_EQ(p->bonjourLabel()->text(), "Quorvales (stage-left) \u00b7 _quorvales._tcp");
    EXPECT_EQ(health(host->port(), host->token()), 200);
    // The footer is brought up to date through the event loop, so pending events run before it is
    // read. The one accepted request above makes it "1 req".
    QApplication::processEvents();
    EXPECT_TRUE(p->footerLabel()->text().contains(" \u00b7 1 req \u00b7 "));
    // A stranger leaves the footer as it was; a companion's long name is cut short there.
    const QString footer = p->footerLabel()->text();
    // The same agent line is sent twice, without and with the token, so the token alone decides
    // whether the footer changes. It ends with its own CRLF, as health() needs.
    const std::string longAgent = "User-Agent: Companion/2 " + std::string(100'000, 'x') + "\r\n";
    EXPECT_EQ(health(host->port(), std::nullopt, longAgent), 401);
    QApplication::processEvents();
    EXPECT_EQ(p->footerLabel()->text(), footer);
    EXPECT_EQ(health(host->port(), host->token(), longAgent), 200);
    QApplication::processEvents();
    EXPECT_TRUE(p->footerLabel()->text().startsWith("Last client: Companion/2 xxx"));
    EXPECT_LT(p->footerLabel()->text().size(), 160);
    renderPane([this](QWidget* parent) { return new CompanionPane(*host, s->shell(), parent); },
               "companion_pane_long_client");

    ASSERT_TRUE(click(p->enableToggle()));
    EXPECT_FALSE(host->enabled());
    EXPECT_EQ(status(), "Off");
    // 0 and not 401: the port no longer answers, rather than answering with a refusal.
    EXPECT_EQ(health(host->port(), host->token()), 0) << "nothing listens once switched off";
}

TEST_F(CompanionPaneTest, APortTypedWhileOnMovesTheListenerAndTheURL) {
    host->setPort(freePort());
    // With a token already set, switching on has no need to make one, and the requests below can
    // use this text.
    host->setToken("QV-ABCDEFGHJK");
    ASSERT_TRUE(click(p->enableToggle()));
    ASSERT_TRUE(settleUntil([&] { return host->isListening(); }, std::chrono::seconds(5)));
    const auto old = host->port();
    const auto moved = freePort();
    // If both ports were the same, the last two checks would contradict each other: one expects an
    // answer, the other silence.
    ASSERT_NE(moved, old);
    type(p->portField(), QString::number(moved));
    EXPECT_EQ(host->port(), moved);
    // The port must reach the settings as well as the running host, since the next run starts from
    // them.
    EXPECT_EQ(std::int64_t(settings.get(setting::remotePort)), std::int64_t(moved));
    ASSERT_TRUE(settleUntil([&] { return host->isListening(); }, std::chrono::seconds(5)));
    EXPECT_EQ(p->urlLabel()->text(), QString("http://127.0.0.1:%1").arg(moved));
    EXPECT_EQ(health(moved, "QV-ABCDEFGHJK"), 200);
    EXPECT_EQ(health(old, "QV-ABCDEFGHJK"), 0);
}

TEST_F(CompanionPaneTest, ThePortStaysWithinItsBounds) {
    struct Case {
        int start;
        const char* typed; // empty: the down arrow then the up arrow
        int shown;
    };
    // At 1024 the down arrow is stopped by the lower bound and the up arrow then gives 1025. At
    // 65535 down gives 65534 and up returns to 65535. "80" is below the bound, so Return brings
    // back 8000, and the letters of "abc" are never taken, which also leaves 8000. The host stays
    // off throughout, so no listener is moved.
    for (const Case& c : {Case{1024, "", 1025}, Case{65535, "", 65535}, Case{8000, "80", 8000},
                          Case{8000, "99999", 9999} /* the fifth digit is refused */, Case{8000, "abc", 8000},
                          Case{8000, "9000", 9000}}) {
        host->setPort(std::uint16_t(c.start));
        // Lets the pane take over the starting port before keys are sent to the field.
        QApplication::processEvents();
        if (*c.typed) {
            type(p->portField(), c.typed);
        } else {
            p->portField()->setFocus();
            QTest::keyClick(p->portField(), Qt::Key_Down);
            QTest::keyClick(p->portField(), Qt::Key_Up);
            QApplication::processEvents();
        }
        EXPECT_EQ(p->portField()->value(), c.shown) << c.start << " " << c.typed;
        EXPECT_GE(host->port(), 1024);
        EXPECT_EQ(host->port(), c.shown) << c.start << " " << c.typed;
    }
}

TEST_F(CompanionPaneTest, GenerateReplacesTheTokenWithoutARestartAndEmptyRefusesAll) {
    host->setPort(freePort());
    host->setToken("QV-ABCDEFGHJK");
    ASSERT_TRUE(click(p->enableToggle()));
    ASSERT_TRUE(settleUntil([&] { return host->isListening(); }, std::chrono::seconds(5)));
    int restarts = 0;
    // Connected once the host is already listening, so switching it on is not counted and a change
    // from here on means that the listener stopped or started.
    QObject::connect(host.get(), &RemoteControlService::listeningChanged, [&] { ++restarts; });

    // The first round replaces a token that was set by hand, the second one that was generated.
    for (int round = 0; round < 2; ++round) {
        const std::string old = host->token();
        ASSERT_TRUE(click(p->generateButton()));
        const std::string fresh = host->token();
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh.rfind("QV-", 0), 0u);
        EXPECT_EQ(p->tokenField()->text(), QString::fromStdString(fresh));
        EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Password) << "a generated token stays masked";
        // The new token must reach the keyring too, or the next run would come back with the old
        // one.
        EXPECT_EQ(secrets->secrets[std::string(RemoteControlService::kTokenKey)], fresh);
        EXPECT_EQ(health(host->port(), old), 401);
        EXPECT_EQ(health(host->port(), fresh), 200);
    }
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(host->isListening());

    // Reveal shows it, twice toggles back; leaving the pane masks it again.
    ASSERT_TRUE(click(p->revealButton()));
    EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(p->revealButton()->text(), "Hide");
    ASSERT_TRUE(click(p->revealButton()));
    EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(click(p->revealButton()));
    // The token is left revealed on purpose, so that hiding the pane is what masks it. The pane is
    // shown again afterwards because the typing below needs a visible field that can take the
    // focus.
    pane->hide();
    EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Password);
    pane->show();

    // A typed token applies from the next request; a cleared field leaves every request refused.
    type(p->tokenField(), "QV-TYPED2345");
    EXPECT_EQ(host->token(), "QV-TYPED2345");
    EXPECT_EQ(health(host->port(), std::string("QV-TYPED2345")), 200);
    // For an empty text, type() selects the content and presses Backspace before Return, which
    // clears the field.
    type(p->tokenField(), "");
    EXPECT_EQ(host->token(), "");
    EXPECT_FALSE(p->copyTokenButton()->isEnabled());
    EXPECT_EQ(health(host->port(), std::nullopt), 401);
    // The empty token sent here equals the empty one the host now holds and must still be refused:
    // a plain comparison of the two would let it in. The requests around it cover no token at all
    // and the token just removed.
    EXPECT_EQ(health(host->port(), std::string("")), 401);
    EXPECT_EQ(health(host->port(), std::string("QV-TYPED2345")), 401);
    EXPECT_EQ(restarts, 0);
}

TEST_F(CompanionPaneTest, CopyButtonsFillTheClipboardAndSaySo) {
    host->setToken("QV-ABCDEFGHJK");
    // The token was set on the host, not in the field; the pane takes it over here, which enables
    // the copy button. The host stays off, so copying does not depend on it running.
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        // Overwritten in each round, so a copy left from the round before can't pass for a new
        // one.
        QGuiApplication::clipboard()->setText("something else");
        ASSERT_TRUE(click(p->copyTokenButton()));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "QV-ABCDEFGHJK");
        EXPECT_EQ(statusMessage(), "Token copied");
        ASSERT_TRUE(click(p->copyURLButton()));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://127.0.0.1:7473");
        EXPECT_EQ(statusMessage(), "Companion URL copied");
    }
}

TEST_F(CompanionPaneTest, BonjourSwitchHidesItsRowAndABusyPortShowsTheError) {
    ASSERT_TRUE(click(p->bonjourToggle()));
    EXPECT_FALSE(host->advertiseBonjour());
    EXPECT_FALSE(p->bonjourLabel()->isVisible());
    // The route sheet is static text and names the service whether or not the host advertises it.
    EXPECT_TRUE(CompanionPane::routeSheet().contains("_quorvales._tcp"));
    ASSERT_TRUE(click(p->bonjourToggle()));
    EXPECT_TRUE(host->advertiseBonjour());
    EXPECT_TRUE(p->bonjourLabel()->isVisible());

    QTcpServer squatter;
    // Port 0 lets the system pick a free port. The socket holds it until the test ends, so the
    // host can't listen there.
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, 0));
    host->setPort(squatter.serverPort());
    ASSERT_TRUE(click(p->enableToggle()));
    ASSERT_TRUE(settleUntil([&] { return host->lastError().has_value(); }, std::chrono::seconds(5)));
    // A failed start leaves the host switched on, so the status stays at "Starting" and the error
    // is shown beside it, not "Off".
    EXPECT_EQ(status(), "Starting\u2026");
    EXPECT_TRUE(p->errorLabel()->isVisible());
    EXPECT_FALSE(p->errorLabel()->text().isEmpty());
    EXPECT_EQ(p->errorLabel()->palette().color(QPalette::WindowText), toQColor(QVColor::btnStop));
    renderPane([this](QWidget* parent) { return new CompanionPane(*host, s->shell(), parent); },
               "companion_pane_error");

    // A new port is enough to try again: the switch is not touched, and the error goes once the
    // listener is up.
    type(p->portField(), QString::number(freePort()));
    ASSERT_TRUE(settleUntil([&] { return host->isListening(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(p->errorLabel()->isVisible());
    EXPECT_EQ(status(), "Listening");
    renderPane([this](QWidget* parent) { return new CompanionPane(*host, s->shell(), parent); }, "companion_pane_on");
}

TEST_F(CompanionPaneTest, AKeptTokenIsReadWhenThePaneIsShownAndStaysMasked) {
    // Put into the keyring before the new host is made, as if an earlier run had kept it. The
    // field is filled some time after the pane is shown, hence the wait below.
    secrets->secrets[std::string(RemoteControlService::kTokenKey)] = "QV-KEPT234567";
    makeHostAndPane();
    ASSERT_TRUE(settleUntil([&] { return p->tokenField()->text() == "QV-KEPT234567"; }, std::chrono::seconds(5)));
    EXPECT_EQ(p->tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(p->copyTokenButton()->isEnabled());
    EXPECT_FALSE(host->enabled()) << "reading the token starts nothing";
}

// Where no keyring answers, the token switched on with the host is kept nowhere: the pane says it lasts
// until the program quits, and says nothing of the kind where the keyring keeps it.
TEST_F(CompanionPaneTest, ATokenNoKeyringKeepsIsSaidToLastUntilTheProgramQuits) {
    for (const bool keyring : {false, true}) {
        SCOPED_TRACE(keyring ? "a keyring" : "no keyring");
        // Set before the host is made, so that the host meets the keyring in this state from its
        // start.
        secrets->available = keyring;
        makeHostAndPane();
        ASSERT_TRUE(click(p->enableToggle()));
        ASSERT_TRUE(settleUntil([&] { return !p->tokenField()->text().isEmpty(); }, std::chrono::seconds(5)));
        fit();
        // The label exists in both rounds and is hidden where the keyring works, so its text can
        // be checked either way.
        EXPECT_EQ(p->tokenStorageLabel()->isVisible(), !keyring);
        EXPECT_TRUE(p->tokenStorageLabel()->text().contains("it lasts until Quorvales quits"));
        if (!keyring)
            renderPane([this](QWidget* parent) { return new CompanionPane(*host, s->shell(), parent); },
                       "companion_pane_no_keyring");
        // The next round makes its host over the same settings. Switched off here, it starts off,
        // and the click there turns it on.
        ASSERT_TRUE(click(p->enableToggle()));
    }
}

TEST_F(CompanionPaneTest, TheHubOffersThePaneOnlyWithTheRunsHost) {
    AppServices services;
    // The host is the one service filled in, which shows that the pane needs no other to be
    // offered.
    services.remote = host.get();
    expectOfferedOnlyWith<CompanionPane>(SettingsPane::remote, services, *s);
}

} // namespace
} // namespace qv::test
