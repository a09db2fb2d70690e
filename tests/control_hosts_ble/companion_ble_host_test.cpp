// The Bluetooth companion host on a fake peripheral role: the command service it publishes (and only a
// paired central may write it), advertising after the service is added, writes acknowledged at once with
// their commands run later and in order, stop, the radio going off and on, and arbitrary bytes.
#include <QLowEnergyCharacteristicData>
#include <QLowEnergyDescriptorData>

#include <random>

#include "FakeBlePeripheral.h"

namespace qv::test {
namespace {

using State = BlePeripheral::State;
using C = RemoteCommand;

// FakeBlePeripheral::added() spells out this same UUID in its own literal, so a change here has to
// be made there too.
const QBluetoothUuid kService(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010001"));
const QBluetoothUuid kCommand(QStringLiteral("7C3E1A10-5B2D-4F8A-9E11-C5E0A0010002"));

using Calls = std::vector<std::string>;

/// The companion's service: primary, holding one write-only command characteristic that only a paired link may
/// write.
void expectCommandService(const QLowEnergyServiceData& service) {
    EXPECT_EQ(service.type(), QLowEnergyServiceData::ServiceTypePrimary);
    EXPECT_EQ(service.uuid(), kService);
    EXPECT_TRUE(service.includedServices().isEmpty());
    // A failed ASSERT returns from this helper alone and the calling test runs on; here it keeps
    // front() off an empty list.
    ASSERT_EQ(service.characteristics().size(), 1);

    const QLowEnergyCharacteristicData command = service.characteristics().front();
    EXPECT_EQ(command.uuid(), kCommand);
    EXPECT_EQ(command.properties(), QLowEnergyCharacteristic::PropertyTypes(QLowEnergyCharacteristic::Write))
        << "no read, no notify, no write without response";
    EXPECT_TRUE(command.value().isEmpty());
    EXPECT_TRUE(command.descriptors().isEmpty());
    // An unpaired link is refused by the stack: the write needs encryption and an authenticated
    // (paired) link, and no authorization step that the stack would refuse outright.
    using Access = QBluetooth::AttAccessConstraint;
    EXPECT_EQ(command.writeConstraints(), Access::AttEncryptionRequired | Access::AttAuthenticationRequired);
    EXPECT_TRUE(command.isValid());
}

// The fake emits stateChanged inside report(), and the journal is read straight after it without
// an event loop turn, so the host has to add the service during the report itself.
TEST(CompanionBleHost, PoweredOnPublishesOneWriteOnlyCommandCharacteristicThatOnlyAPairedLinkMayWrite) {
    BleHostRig rig;
    rig.host.createPeripheral();
    // The rig sets its fake pointer when the host calls the factory; without a peripheral the
    // report below would go through a null pointer.
    ASSERT_TRUE(rig.host.hasPeripheral());
    EXPECT_TRUE(rig.journal->calls.empty()) << "nothing before the radio reports";

    rig.fake->report(State::PoweredOn);
    EXPECT_EQ(rig.journal->calls, Calls{"addService"}) << "advertising waits for the service's result";
    ASSERT_EQ(rig.journal->services.size(), 1u);
    expectCommandService(rig.journal->services.front());
}

TEST(CompanionBleHost, OnlyThePoweredOnReportAddsTheService) {
    for (State state : {State::Unknown, State::Resetting, State::Unsupported, State::Unauthorized,
                        State::PoweredOff}) {
        // A fresh rig per state keeps the states independent: none is reached as a change from the
        // one before.
        BleHostRig rig;
        rig.host.createPeripheral();
        rig.fake->report(state);
        // Turning the event loop gives deferred work its chance to run, so an empty journal also
        // rules out a late call.
        settleEvents(3);
        EXPECT_TRUE(rig.journal->calls.empty()) << int(state) << ": no service, no advertising, no clean-up";
        EXPECT_TRUE(rig.host.hasPeripheral());
    }
}

TEST(CompanionBleHost, TheServiceResultStartsAdvertisingTheServiceAndTheNameUnlessItFailed) {
    struct Case {
        const char* name;
        QString error;
        Calls expected;
    };
    // An empty error string stands for success, as in the default argument of added().
    const Case cases[] = {
        {"added", {}, {"addService", "startAdvertising"}},
        {"failed", QStringLiteral("the Bluetooth stack refused the service"), {"addService"}},
    };
    for (const auto& c : cases) {
        BleHostRig rig;
        rig.host.createPeripheral();
        rig.fake->report(State::PoweredOn);
        rig.fake->added(c.error);
        settleEvents(3);
        EXPECT_EQ(rig.journal->calls, c.expected) << c.name << ": nothing retried";
        if (c.error.isEmpty()) {
            ASSERT_EQ(rig.journal->advertised.size(), 1u);
            EXPECT_EQ(rig.journal->advertised.front().first, QList<QBluetoothUuid>{kService});
            EXPECT_EQ(rig.journal->advertised.front().second, QStringLiteral("Quorvales"));
        }
    }
}

// Answers are journaled while write() is still running, whereas commands need a turn of the event
// loop. Reading the journal before and after settleEvents() tells the two apart.
TEST(CompanionBleHost, EveryWriteIsAnsweredAtOnceAndItsCommandRunsLaterInWriteOrder) {
    BleHostRig rig;
    rig.startAdvertising();

    rig.fake->write({R"({"op":"go"})", R"({"op":"fire","index":3})"});
    EXPECT_EQ(rig.journal->calls, (Calls{"answer 1", "answer 2"})) << "GO has not run when its write is answered";

    // No event loop turn has passed since the first batch, so its two commands are still waiting.
    // Answer 3 therefore comes ahead of "command go", and the three commands then follow in write
    // order across both batches.
    rig.fake->write({R"({"op":"standby","delta":-1})"});
    settleEvents(3);
    EXPECT_EQ(rig.journal->calls, (Calls{"answer 1", "answer 2", "answer 3", "command go", "command fire",
                                         "command moveStandby"}));
    EXPECT_EQ(rig.journal->commands, (std::vector<C>{C{C::Go{}}, C{C::Fire{std::nullopt, 3}},
                                                     C{C::MoveStandby{-1}}}));
}

TEST(CompanionBleHost, AWriteThatIsNotOneWholeCommandReachesTheHandlerAsUnknownBle) {
    BleHostRig rig;
    rig.startAdvertising();
    // Bare text, a command split over two writes, a write without a value, and a JSON array.
    const QList<QByteArray> writes{"stop", R"({"op":"st)", R"(op"})", QByteArray(), R"([{"op":"go"}])"};
    // The two halves would join into a valid stop command, but writes are parsed one at a time, so
    // the five values give five Unknown commands.
    rig.fake->write(writes);
    settleEvents(3);
    // Without this size check the loop below would pass on an empty list.
    ASSERT_EQ(rig.journal->commands.size(), std::size_t(writes.size()));
    for (const auto& command : rig.journal->commands)
        EXPECT_EQ(command, C{C::Unknown{"ble"}});
    // The journal mixes answers with commands, hence the filter on the prefix. The rig's handler
    // returns a 404 for these commands, and that response changes no answer.
    EXPECT_EQ(std::count_if(rig.journal->calls.begin(), rig.journal->calls.end(),
                            [](const std::string& call) { return call.starts_with("answer "); }),
              writes.size())
        << "each acknowledged as a success all the same";
}

TEST(CompanionBleHost, StopEndsAdvertisingRemovesTheServiceAndDropsThePeripheral) {
    BleHostRig rig;
    rig.startAdvertising();
    rig.host.stop();
    // The peripheral is destroyed last, after it has taken both clean-up calls. From here rig.fake
    // dangles until the factory runs again.
    EXPECT_EQ(rig.journal->calls, (Calls{"stopAdvertising", "removeAllServices", "destroyed"}));
    EXPECT_FALSE(rig.host.hasPeripheral());

    rig.journal->clear();
    rig.host.stop();
    EXPECT_TRUE(rig.journal->calls.empty()) << "a second stop has nothing to stop";

    // The next start makes a new peripheral, which adds the service and advertises again.
    rig.host.createPeripheral();
    // A second call while a peripheral exists must keep it. The count is 2: one from
    // startAdvertising() and one from the call above.
    rig.host.createPeripheral();
    EXPECT_EQ(rig.journal->made, 2) << "one peripheral per start";
    rig.fake->report(State::PoweredOn);
    rig.fake->added();
    EXPECT_EQ(rig.journal->calls, (Calls{"addService", "startAdvertising"}));
}

TEST(CompanionBleHost, TheRadioGoingOffAndOnAddsTheServiceAgain) {
    BleHostRig rig;
    rig.startAdvertising();
    rig.fake->report(State::PoweredOff);
    EXPECT_TRUE(rig.journal->calls.empty()) << "nothing is cleaned up when the radio goes off";
    rig.fake->report(State::PoweredOn);
    rig.fake->added();
    EXPECT_EQ(rig.journal->calls, (Calls{"addService", "startAdvertising"}));
    // Clearing the journal empties its calls but keeps its services, so the one added by
    // startAdvertising() still counts and back() is the new one.
    EXPECT_EQ(rig.journal->services.size(), 2u);
    expectCommandService(rig.journal->services.back());
}

TEST(CompanionBleHost, CommandsStillQueuedWhenTheHostGoesAreDropped) {
    auto rig = std::make_unique<BleHostRig>();
    // This copy of the shared pointer keeps the journal alive once the rig is gone.
    auto journal = rig->journal;
    rig->startAdvertising();
    rig->fake->write({R"({"op":"stop"})"});
    // The host goes between the write and the next event loop turn, while the command is still
    // queued. Destruction alone journals "destroyed", without the clean-up calls that stop()
    // makes.
    rig.reset();
    settleEvents(3);
    EXPECT_TRUE(journal->commands.empty());
    EXPECT_EQ(journal->calls, (Calls{"answer 1", "destroyed"}));
}

// The expected commands come from parseBle itself, so this checks that bytes arrive whole, in
// order and one command per write, not what the parser makes of them.
TEST(CompanionBleHost, ArbitraryBytesAreAnsweredAndHandedOnOneCommandEach) {
    BleHostRig rig;
    rig.startAdvertising();
    // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 random(25);
    std::vector<C> expected;
    int writes = 0;
    for (int batch = 0; batch < 300; ++batch) {
        QList<QByteArray> values;
        // A batch holds 0 to 3 writes, so empty batches occur too.
        for (int n = int(random() % 4); n > 0; --n) {
            // Lengths run from 0 to 599 bytes, and the loop below fills the uninitialized buffer.
            QByteArray value(int(random() % 600), Qt::Uninitialized);
            for (auto& byte : value)
                byte = char(random());
            // Now and then bytes that are nearly a command.
            if (random() % 3 == 0) value.prepend(R"({"op":"fire","index":)");
            // The explicit size keeps zero bytes inside the value from cutting it short.
            expected.push_back(C::parseBle(std::string_view(value.constData(), std::size_t(value.size()))));
            values.push_back(value);
            ++writes;
        }
        rig.fake->write(values);
    }
    // All 300 batches are queued before the loop turns, so the order is checked over the whole
    // backlog.
    settleEvents(3);
    EXPECT_EQ(rig.journal->commands, expected);
    EXPECT_EQ(std::count_if(rig.journal->calls.begin(), rig.journal->calls.end(),
                            [](const std::string& call) { return call.starts_with("answer "); }),
              writes);
}

} // namespace
} // namespace qv::test
