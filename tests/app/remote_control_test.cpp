// The application's LAN control host: one per run, built over the run's settings, with the store's
// handler installed before an enabled host is started, so a request at start-up already reaches the show.
#include <QTcpServer>

#include "AppTestSupport.h"
#include "control/hosts/RemoteControlService.h"
#include "platform/settings/SettingsStore.h"
#include "support/LoopbackClient.h"

namespace qv::test {
namespace {

TEST(RemoteControl, AnEnabledHostServesTheStoreFromStartUp) {
    SceneRig rig;
    const auto port = freePort();
    SettingsStore::standard().setBool("qv.remote.enabled", true);
    SettingsStore::standard().setInt("qv.remote.port", port);
    rig.start();
    RemoteControlService& host = rig.scene->remote();
    ASSERT_TRUE(host.isListening()) << host.lastError().value_or("");
    EXPECT_EQ(host.boundPort(), port);
    EXPECT_EQ(host.token().size(), 13u) << "enabled without a token: one was made";
    EXPECT_EQ(rig.secrets->secrets[std::string(RemoteControlService::kTokenKey)], host.token());
    ASSERT_EQ(rig.advertiser->adverts.size(), 2u) << "started on construction, then again once the handler is in";
    EXPECT_EQ(rig.advertiser->adverts.back().port, port);

    const auto reply = exchange(port, "GET /v1/info HTTP/1.1\r\nX-Quorvales-Token: " + host.token() + "\r\n\r\n");
    ASSERT_TRUE(reply.closed);
    const auto body = reply.bytes.substr(reply.bytes.find("\r\n\r\n") + 4);
    ASSERT_EQ(reply.bytes.substr(0, 17), "HTTP/1.1 200 OK\r\n") << reply.bytes;
    const auto info = nlohmann::json::parse(body);
    EXPECT_EQ(info["remoteURL"], host.listenURL()) << "the handler reads this host's facts";
    EXPECT_EQ(info["authRequired"], true);
}

TEST(RemoteControl, ADisabledHostStaysClosedAndLeavesTheKeyringAlone) {
    SceneRig rig;
    rig.start();
    EXPECT_FALSE(rig.scene->remote().enabled());
    EXPECT_FALSE(rig.scene->remote().isListening());
    EXPECT_EQ(rig.secrets->reads, 0);
    EXPECT_TRUE(rig.advertiser->adverts.empty());
}

} // namespace
} // namespace qv::test
