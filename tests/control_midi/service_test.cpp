// The MIDI service on the virtual backend: what leaves (and when nothing does), the panic, the switches,
// endpoints with hot-plug, accepted input with the learn capture, and a client that cannot be made.
#include <QThread>

#include <thread>

#include "MidiTestSupport.h"

namespace qv::test {
namespace {

// The service is started before each test body runs, with all its switches still off. Tests that
// need a fault in place before the start, or a new service for each row, make their own
// MidiServiceRig.
struct MidiServiceTest : ::testing::Test, MidiServiceRig {
    MidiServiceTest() { start(); }
};

// Values outside the range are moved to the nearest allowed one instead of being dropped. Channels
// end up in 1 to 16 and notes in 0 to 127, so channel 20 leaves as 16 (0x9F) and channel -3 as 1
// (0x80).
TEST_F(MidiServiceTest, SendsNotesWithTheChannelAndDataBytesBroughtIntoRange) {
    allOn();
    service->sendNoteOn(1, 60, 100);
    // Channel 0 becomes 1 and note 200 becomes 127. Velocity 0 becomes 1, because receivers treat
    // a Note On with velocity 0 as a Note Off.
    service->sendNoteOn(0, 200, 0); // a stored 200 and a velocity 0 must not leave as they are
    service->sendNoteOn(20, 255, 255);
    service->sendNoteOn(16, 127, 127);
    service->sendNoteOff(10, 60);
    service->sendNoteOff(-3, 128);
    service->sendNoteOff(17, 64);
    EXPECT_EQ(sent(), messages({{0x90, 60, 100},
                                {0x90, 127, 1},
                                {0x9F, 127, 127},
                                {0x9F, 127, 127},
                                {0x89, 60, 0},
                                {0x80, 127, 0},
                                {0x8F, 64, 0}}));
    for (const auto& m : sent())
        EXPECT_TRUE(midi::isSendable(m));
    // Notes are not logged.
    EXPECT_EQ(logTexts().front(), "MIDI master ON");
}

TEST_F(MidiServiceTest, PanicIsAllNotesOffOnEverySixteenChannelsAndLogsOnce) {
    allOn();
    service->midiPanic();
    std::vector<midi::Message> expected;
    // The lower half of the status byte is the channel counted from 0, so the messages run from
    // 0xB0 to 0xBF, each with controller 123, All Notes Off.
    for (int n = 0; n < 16; ++n)
        expected.push_back({std::uint8_t(0xB0 | n), 123, 0});
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(logTexts().front(), "MIDI panic (all notes off) \u2014 audio path untouched");
    // The line right below the panic is the one from allOn(), so the sixteen messages share a
    // single log entry.
    EXPECT_EQ(logTexts()[1], "MIDI master ON");
}

// Each row breaks a different condition for sending, then tries a note, its Note Off and the
// panic. The panic gets no exception: it needs the same switches and the same destination as a
// note.
TEST_F(MidiServiceTest, NothingLeavesUnlessMasterOutputAndAListedDestination) {
    struct Case {
        const char* name;
        bool master, output;
        bool chooseNothing, destinationGone;
    };
    const Case cases[] = {
        {"everything off", false, false, false, false},
        {"master on, output off", true, false, false, false},
        {"output on, master off", false, true, false, false},
        {"no destination chosen", true, true, true, false},
        {"chosen destination unplugged", true, true, false, true},
    };
    for (const auto& c : cases) {
        // Each row gets its own service and backend, because switches, choices and unplugged
        // endpoints would otherwise carry over to the next row.
        MidiServiceRig rig;
        auto& s = rig.start();
        s.setMasterEnabled(c.master);
        s.setOutputEnabled(c.output);
        s.applyEnableFlags();
        if (c.chooseNothing) s.setSelectedDestinationId(std::nullopt);
        if (c.destinationGone) {
            rig.backend->removeEndpoint(rig.synth);
            // The removal reaches the service through the event loop, so without this the service
            // would still list the destination when the sends are tried.
            settleEvents(3);
            EXPECT_EQ(s.selectedDestinationId(), rig.synth) << c.name; // the choice stays
        }
        // Counted after the setup, since changing the switches and endpoints may write log lines
        // of its own.
        const auto logged = s.activityLog().size();
        s.sendNoteOn(1, 60, 100);
        s.sendNoteOff(1, 60);
        s.midiPanic();
        EXPECT_TRUE(rig.sent().empty()) << c.name;
        EXPECT_EQ(s.activityLog().size(), logged) << c.name << ": a panic that is not sent is not logged";
    }
}

TEST_F(MidiServiceTest, StartsWithEverySwitchOffAndTheFirstEndpointsChosen) {
    EXPECT_FALSE(service->masterEnabled());
    EXPECT_FALSE(service->inputEnabled());
    EXPECT_FALSE(service->outputEnabled());
    EXPECT_EQ(service->backendName(), "virtual");
    EXPECT_EQ(service->sources(), (std::vector<MidiEndpointInfo>{{keys, "Keys", true}}));
    EXPECT_EQ(service->destinations(), (std::vector<MidiEndpointInfo>{{synth, "Synth", true}}));
    EXPECT_EQ(service->selectedSourceId(), keys);
    EXPECT_EQ(service->selectedDestinationId(), synth);
    // A source is already chosen, but choosing and connecting are separate: the connection waits
    // for the switches.
    EXPECT_FALSE(backend->connectedSource()); // input stays off until it is switched on
    EXPECT_EQ(service->lastEvent(), "\u2014");
    EXPECT_EQ(service->lastLearned(), "\u2014");
    EXPECT_EQ(logTexts(), std::vector<std::string>{"MIDI ready (disabled until you enable in Settings)"});
}

TEST_F(MidiServiceTest, ListsHotPluggedEndpointsAndSendsToTheChosenOne) {
    allOn();
    // A source without a name still needs something to show in a list, so the service gives it
    // one, seen below as "Endpoint 1".
    const auto pads = backend->addSource("");
    const auto lights = backend->addDestination("Lights");
    EXPECT_EQ(service->sources().size(), 1u); // the change reaches the service on the main thread
    settleEvents(3);
    EXPECT_EQ(service->sources(), (std::vector<MidiEndpointInfo>{{keys, "Keys", true}, {pads, "Endpoint 1", true}}));
    EXPECT_EQ(service->destinations().back(), (MidiEndpointInfo{lights, "Lights", true}));
    // A newly plugged destination is listed but does not take over: the earlier choice stays until
    // someone changes it.
    EXPECT_EQ(service->selectedDestinationId(), synth);

    // The new choice already applies to the next send. Channel 2 gives 0x91, and the synth chosen
    // before must receive nothing.
    service->setSelectedDestinationId(lights);
    service->sendNoteOn(2, 40, 90);
    EXPECT_EQ(sent(lights), messages({{0x91, 40, 90}}));
    EXPECT_TRUE(sent(synth).empty());

    // Choosing a source and reconnecting moves the one input connection.
    service->setSelectedSourceId(pads);
    service->reconnectInput();
    EXPECT_EQ(backend->connectedSource(), pads);
    EXPECT_EQ(logTexts().front(), "Input connected: Endpoint 1");

    // The chosen source unplugged: the choice stays, nothing is connected and nothing is logged.
    const auto logged = service->activityLog().size();
    // Unplugging triggers another attempt to connect, which finds the chosen source missing. It
    // neither falls back to "Keys" nor reports an error, so the user's choice is still there if
    // the device returns.
    backend->removeEndpoint(pads);
    settleEvents(3);
    EXPECT_EQ(service->selectedSourceId(), pads);
    EXPECT_FALSE(service->connectedSourceId());
    EXPECT_EQ(service->activityLog().size(), logged);
}

TEST_F(MidiServiceTest, SwitchesConnectTheInputAndMasterOffTurnsInputOff) {
    // The input switch alone is not enough: when the flags are applied with the master off, the
    // input flag itself is reset and not merely ignored.
    service->setInputEnabled(true);
    service->applyEnableFlags(); // master still off
    EXPECT_FALSE(service->inputEnabled());
    EXPECT_FALSE(backend->connectedSource());
    EXPECT_EQ(logTexts().front(), "MIDI master OFF \u2014 audio cues unaffected");

    // The input was reset above, so it has to be switched on again by hand; the master does not
    // remember that it was wanted.
    service->setMasterEnabled(true);
    service->applyEnableFlags();
    EXPECT_FALSE(backend->connectedSource()); // master on never turns input back on
    service->setInputEnabled(true);
    service->applyEnableFlags();
    EXPECT_EQ(backend->connectedSource(), keys);
    // The newest line is first, so the input was connected before the master line was written.
    EXPECT_EQ(logTexts()[0], "MIDI master ON");
    EXPECT_EQ(logTexts()[1], "Input connected: Keys");

    // Any change of the setup reconnects and says so again.
    backend->addDestination("Other");
    settleEvents(3);
    EXPECT_EQ(logTexts().front(), "Input connected: Keys");

    service->setMasterEnabled(false);
    service->applyEnableFlags();
    EXPECT_FALSE(service->inputEnabled());
    EXPECT_FALSE(backend->connectedSource());
    EXPECT_EQ(logTexts().front(), "MIDI master OFF \u2014 audio cues unaffected");
}

TEST_F(MidiServiceTest, ConnectFailureIsLogged) {
    // The error has to be set before allOn(), because that is where the connection is made.
    backend->failConnectWith(-16);
    allOn();
    EXPECT_FALSE(service->connectedSourceId());
    // The failure is the second newest line, since the line about the master is written after the
    // attempt to connect.
    EXPECT_EQ(logTexts()[1], "Input connect failed: -16");
}

TEST_F(MidiServiceTest, AcceptedInputIsShownLoggedAndHandedOn) {
    std::vector<MidiInputAction> handed;
    // The handler receives the decoded action, so the list built here can be compared with the
    // texts that the same messages leave in the log.
    service->setInputHandler([&](const MidiInputAction& a) { handed.push_back(a); });
    allOn();
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* lastEvent;
    };
    const Case cases[] = {
        {{0x90, 60, 100}, "Note On ch1 n60 v100"},
        {{0x9F, 61, 0}, "Note Off ch16 n61"},
        {{0x85, 62}, "Note Off ch6 n62"},
        {{0xB9, 7, 64}, "CC ch10 #7 = 64"},
    };
    for (const auto& c : cases) {
        // The connection must be accepting bytes, otherwise the checks below would only see the
        // previous event.
        ASSERT_TRUE(backend->feed(keys, c.bytes));
        settleEvents(3);
        EXPECT_EQ(service->lastEvent(), c.lastEvent);
        EXPECT_EQ(logTexts().front(), c.lastEvent);
    }
    EXPECT_EQ(handed, (std::vector<MidiInputAction>{MidiInputAction::noteOn(1, 60, 100),
                                                    MidiInputAction::noteOff(16, 61), MidiInputAction::noteOff(6, 62),
                                                    MidiInputAction::cc(10, 7, 64)}));

    // Dropped without a trace: what parse refuses, and anything while input is off.
    const auto logged = service->activityLog().size();
    backend->feed(keys, {0x90, 0xC8, 100});
    backend->feed(keys, {0xF8});
    settleEvents(3);
    // The message after this still gets as far as the service, so it is the input switch that
    // drops it and not a missing connection.
    service->setInputEnabled(false); // the connection stays until the switches are applied
    backend->feed(keys, {0x90, 60, 100});
    settleEvents(3);
    // Four is the number of rows in the table above; the three messages sent since then have added
    // nothing.
    EXPECT_EQ(handed.size(), 4u);
    EXPECT_EQ(service->activityLog().size(), logged);
    EXPECT_EQ(service->lastEvent(), "CC ch10 #7 = 64");
}

// A second thread plays the part of the device and feeds the backend directly. The messages have
// to wait until the main thread runs its event loop, and must then arrive complete and in their
// original order.
TEST_F(MidiServiceTest, InputFromTheBackendsThreadArrivesOnTheMainThreadInOrder) {
    std::vector<int> values;
    bool onMainThread = true;
    service->setInputHandler([&](const MidiInputAction& a) {
        values.push_back(a.value);
        // The flag can only go from true to false, so one call on a wrong thread is enough to fail
        // the test.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    allOn();
    std::thread device([&] {
        // The values 0 to 127 cover every valid data byte once, so a lost, repeated or swapped
        // message shows up as a wrong value at its index.
        for (int v = 0; v < 128; ++v)
            backend->feed(keys, {0xB0, 7, std::uint8_t(v)});
    });
    // The device has finished before anything is checked, so the empty list below means that the
    // messages are waiting and not that they have yet to be sent.
    device.join();
    EXPECT_TRUE(values.empty()); // nothing is handled on the device's thread
    settleEvents(3);
    ASSERT_EQ(values.size(), 128u);
    for (int v = 0; v < 128; ++v)
        EXPECT_EQ(values[std::size_t(v)], v);
    EXPECT_TRUE(onMainThread);
}

TEST_F(MidiServiceTest, LearnCapturesTheNextNoteOrControllerAndDisarms) {
    allOn();
    const auto feed = [&](std::vector<std::uint8_t> bytes) {
        backend->feed(keys, bytes);
        settleEvents(3);
    };
    // Arming stores both the target and the armed state. The capture ends only the armed state, so
    // the target is still readable when the message is handed on.
    service->armLearn(MidiLearnTarget::command(MidiCommand::stackGo));
    EXPECT_TRUE(service->learnWaiting());
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::command(MidiCommand::stackGo));

    feed({0x80, 60, 0}); // a Note Off neither disarms nor is learned
    feed({0x90, 60, 0});
    EXPECT_TRUE(service->learnArmed());
    EXPECT_EQ(service->lastLearned(), "\u2014");

    // 0xB4 is channel 5. The value 10 lies below the 64 needed to trigger something, but a learn
    // does not ask for a minimum.
    feed({0xB4, 20, 10}); // any value is learned
    EXPECT_FALSE(service->learnArmed());
    EXPECT_EQ(service->lastLearned(), "Ch 5 \u00b7 CC 20");
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::command(MidiCommand::stackGo)); // the store's to clear

    // Aimed at a pad but not armed: a Note On still writes the text, a controller does not.
    service->setLearnButtonId(Uuid::random());
    feed({0x92, 64, 1});
    EXPECT_EQ(service->lastLearned(), "Ch 3 \u00b7 Note 64");
    feed({0xB0, 1, 127});
    EXPECT_EQ(service->lastLearned(), "Ch 3 \u00b7 Note 64");
}

TEST_F(MidiServiceTest, TheLogKeepsTheNewestEightyLines) {
    allOn();
    // The values run from 0 to 84. With room for 80 lines, the newest is 84 and the oldest one
    // kept is 5, and the lines from the start and from allOn() have been pushed out as well.
    for (int i = 0; i < 85; ++i) {
        backend->feed(keys, {0xB0, 1, std::uint8_t(i)});
        settleEvents(3);
    }
    const auto texts = logTexts();
    ASSERT_EQ(texts.size(), MidiService::kMaxLogLines);
    EXPECT_EQ(texts.front(), "CC ch1 #1 = 84");
    EXPECT_EQ(texts.back(), "CC ch1 #1 = 5");
    // Every line starts with the time: digits first, then two spaces before the text.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(service->activityLog().front().front())));
}

// This does not use the fixture, because the fixture starts the service in its constructor and the
// failure has to be set up before the start.
TEST(MidiServiceClient, WithoutAClientTheServiceStillRunsAndSendsNothing) {
    MidiServiceRig rig;
    rig.backend->failOpenWith(-2);
    auto& s = rig.start();
    EXPECT_EQ(rig.logTexts(), std::vector<std::string>{"MIDI client failed: -2"});
    EXPECT_TRUE(s.sources().empty());
    EXPECT_TRUE(s.destinations().empty());
    // The switches still work without a client and keep their state; only the connection and the
    // sending have no effect.
    rig.allOn();
    EXPECT_TRUE(s.masterEnabled());
    // The synth is chosen by hand because the empty lists offer nothing to pick at the start. That
    // way the silence is not merely due to a missing choice.
    s.setSelectedDestinationId(rig.synth);
    s.sendNoteOn(1, 60, 100);
    s.midiPanic();
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_FALSE(rig.backend->connectedSource());
}

} // namespace
} // namespace qv::test
