// The MIDI service on the ALSA sequencer against a client of the test's own ("QV Test Device" with a
// source and a sink port): the device plugged in while the service runs is listed, a note from it arrives
// decoded (also a second one, which ALSA would otherwise send with running status), the service's notes
// and panic reach the sink, and unplugging the device lists it no more.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "control/midi/MidiService.h"
#include "platform/midi/backends/alsa/AlsaMidiBackend.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

void ensureCoreApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_alsa_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A MIDI device as another program on the sequencer: a source port the service can listen to and a sink
// port it can send to.
class TestDevice {
public:
    bool open() {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
        snd_seq_set_client_name(seq_, "QV Test Device");
        client_ = snd_seq_client_id(seq_);
        source_ = snd_seq_create_simple_port(seq_, "QV Test Source", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        sink_ = snd_seq_create_simple_port(seq_, "QV Test Sink", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        return source_ >= 0 && sink_ >= 0;
    }
    void close() {
        if (seq_) snd_seq_close(seq_);
        seq_ = nullptr;
    }
    ~TestDevice() { close(); }

    std::int32_t sourceId() const { return (client_ << 8) | source_; }
    std::int32_t sinkId() const { return (client_ << 8) | sink_; }

    /// Sends a note on from the source port to whoever listens.
    void noteOn(int channel, int note, int velocity) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, source_);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        snd_seq_ev_set_noteon(&ev, channel - 1, note, velocity);
        snd_seq_event_output_direct(seq_, &ev);
    }

    /// The events the sink received, as (type, channel 1…16, note or param, velocity or value).
    std::vector<std::array<int, 4>> drain(std::size_t atLeast, int timeoutMs = 3000) {
        std::vector<std::array<int, 4>> got;
        QElapsedTimer timer;
        timer.start();
        while (got.size() < atLeast && timer.elapsed() < timeoutMs) {
            pollfd fds[4];
            const int n = snd_seq_poll_descriptors(seq_, fds, 4, POLLIN);
            ::poll(fds, nfds_t(n), 50);
            snd_seq_event_t* ev = nullptr;
            while (snd_seq_event_input(seq_, &ev) >= 0 && ev) {
                if (ev->dest.port != sink_) continue;
                if (ev->type == SND_SEQ_EVENT_NOTEON || ev->type == SND_SEQ_EVENT_NOTEOFF)
                    got.push_back({ev->type, ev->data.note.channel + 1, ev->data.note.note, ev->data.note.velocity});
                else if (ev->type == SND_SEQ_EVENT_CONTROLLER)
                    got.push_back({ev->type, ev->data.control.channel + 1, int(ev->data.control.param),
                                   ev->data.control.value});
            }
        }
        return got;
    }

private:
    snd_seq_t* seq_ = nullptr;
    int client_ = -1;
    int source_ = -1;
    int sink_ = -1;
};

bool sequencerPresent() {
    snd_seq_t* probe = nullptr;
    if (snd_seq_open(&probe, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(probe);
    return true;
}

bool lists(const std::vector<MidiEndpointInfo>& list, std::int32_t id, const std::string& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const MidiEndpointInfo& e) { return e.uniqueId == id && e.name == name; });
}

TEST(AlsaMidi, HotPluggedDeviceRoundTrip) {
    if (!sequencerPresent()) GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq cannot be opened)";
    ensureCoreApp();
    auto backend = std::make_shared<AlsaMidiBackend>();
    MidiService service(backend);
    ASSERT_GE(backend->clientId(), 0);
    ASSERT_EQ(service.activityLog().size(), 1u);
    EXPECT_NE(service.activityLog().front().find("MIDI ready"), std::string::npos);

    TestDevice device;
    ASSERT_TRUE(device.open());
    ASSERT_TRUE(settleUntil(
        [&] {
            return lists(service.sources(), device.sourceId(), "QV Test Source") &&
                   lists(service.destinations(), device.sinkId(), "QV Test Sink");
        },
        std::chrono::seconds(5)))
        << "the plugged-in device was never listed";
    // Our own ports are not offered.
    for (const auto& e : service.sources())
        EXPECT_NE(e.uniqueId >> 8, backend->clientId());

    std::vector<MidiInputAction> received;
    service.setInputHandler([&](const MidiInputAction& a) { received.push_back(a); });
    service.setSelectedSourceId(device.sourceId());
    service.setSelectedDestinationId(device.sinkId());
    service.setMasterEnabled(true);
    service.setInputEnabled(true);
    service.setOutputEnabled(true);
    service.applyEnableFlags();
    ASSERT_EQ(service.connectedSourceId(), device.sourceId());

    device.noteOn(3, 60, 100);
    device.noteOn(3, 62, 90); // same status: must not arrive as running status
    device.noteOn(3, 64, 0);
    ASSERT_TRUE(settleUntil([&] { return received.size() >= 3; }, std::chrono::seconds(5)));
    EXPECT_EQ(received, (std::vector<MidiInputAction>{MidiInputAction::noteOn(3, 60, 100),
                                                      MidiInputAction::noteOn(3, 62, 90),
                                                      MidiInputAction::noteOff(3, 64)}));
    EXPECT_EQ(service.lastEvent(), "Note Off ch3 n64");

    service.sendNoteOn(16, 200, 0);
    service.sendNoteOff(2, 61);
    service.midiPanic();
    const auto got = device.drain(18);
    ASSERT_EQ(got.size(), 18u);
    EXPECT_EQ(got[0], (std::array<int, 4>{SND_SEQ_EVENT_NOTEON, 16, 127, 1}));
    EXPECT_EQ(got[1], (std::array<int, 4>{SND_SEQ_EVENT_NOTEOFF, 2, 61, 0}));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(got[std::size_t(2 + n)], (std::array<int, 4>{SND_SEQ_EVENT_CONTROLLER, n + 1, 123, 0}));

    // Unplugged: gone from the lists, the choice kept, nothing connected.
    device.close();
    ASSERT_TRUE(settleUntil([&] { return !lists(service.sources(), device.sourceId(), "QV Test Source"); },
                            std::chrono::seconds(5)));
    EXPECT_EQ(service.selectedSourceId(), device.sourceId());
    EXPECT_FALSE(service.connectedSourceId());
}

} // namespace
} // namespace qv::test
