/*
 * Exchanges MIDI with other programs through one ALSA sequencer client. Opening creates the ports
 * and codecs, then starts a reader thread that sleeps in poll, decodes incoming events to bytes
 * and passes them to the handler, while announcements from the system client go to the setup
 * handler. Sending encodes bytes into an event and writes it straight out. Closing stops the
 * reader before it frees what the reader uses.
 */
#include "platform/midi/backends/alsa/AlsaMidiBackend.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace qv {

namespace {

constexpr std::size_t kMaxMessageBytes = 256;
constexpr unsigned kPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;

// Packs both numbers into one id that clientOf() and portOf() split again: client 128, port 1
// gives 32769, and back 128 and 1.
std::int32_t endpointId(int client, int port) { return std::int32_t((client << 8) | (port & 0xFF)); }
int clientOf(std::int32_t id) { return id >> 8; }
int portOf(std::int32_t id) { return id & 0xFF; }

bool isSetupChange(const snd_seq_event_t& ev) {
    switch (ev.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE: return true;
    // Subscriptions are announced too; our own connecting would otherwise refresh, reconnect and loop.
    default: return false;
    }
}

} // namespace

AlsaMidiBackend::~AlsaMidiBackend() { close(); }

int AlsaMidiBackend::open(BytesHandler onBytes, SetupHandler onSetupChanged) {
    // A repeated open reports success and keeps the first handlers.
    if (seq_) return 0;
    // Non-blocking mode lets the reader drain events until none is left and then return to poll,
    // where it also hears the wake descriptor.
    int err = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (err < 0) {
        seq_ = nullptr;
        return err;
    }
    snd_seq_set_client_name(seq_, "Quorvales");
    client_ = snd_seq_client_id(seq_);
    // Port failures leave the port at -1: nothing is received or sent through it.
    inPort_ = snd_seq_create_simple_port(seq_, "Quorvales In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         kPortType);
    outPort_ = snd_seq_create_simple_port(seq_, "Quorvales Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          kPortType);
    if (inPort_ >= 0) snd_seq_connect_from(seq_, inPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

    // Turns running status off, so each decoded message carries its own status byte even when it
    // repeats the previous one.
    if (snd_midi_event_new(kMaxMessageBytes, &decoder_) == 0) snd_midi_event_no_status(decoder_, 1);
    if (snd_midi_event_new(kMaxMessageBytes, &encoder_) < 0) encoder_ = nullptr;
    // The handlers and the wake descriptor must be in place before the thread starts, since
    // readLoop() uses them without a lock.
    onBytes_ = std::move(onBytes);
    onSetup_ = std::move(onSetupChanged);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    reader_ = std::thread([this] { readLoop(); });
    return 0;
}

void AlsaMidiBackend::close() {
    // Makes a second close harmless, as when the destructor follows an explicit one.
    if (!seq_) return;
    if (reader_.joinable()) {
        // Writing to the eventfd makes it readable and ends the reader's endless poll. The join
        // must come before the handle, decoder and handlers go, because the reader may still be
        // using them.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    if (inPort_ >= 0) snd_seq_delete_simple_port(seq_, inPort_);
    if (outPort_ >= 0) snd_seq_delete_simple_port(seq_, outPort_);
    snd_seq_close(seq_);
    seq_ = nullptr;
    client_ = inPort_ = outPort_ = -1;
    if (decoder_) snd_midi_event_free(decoder_);
    if (encoder_) snd_midi_event_free(encoder_);
    decoder_ = encoder_ = nullptr;
    onBytes_ = {};
    onSetup_ = {};
}

std::vector<MidiEndpointInfo> AlsaMidiBackend::sources() {
    return endpoints(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

std::vector<MidiEndpointInfo> AlsaMidiBackend::destinations() {
    return endpoints(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

std::vector<MidiEndpointInfo> AlsaMidiBackend::endpoints(unsigned wantedCaps) {
    std::vector<MidiEndpointInfo> out;
    if (!seq_) return out;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Queries return the next number after the one set, so -1 starts at the first client; the
    // ports below start the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        const int c = snd_seq_client_info_get_client(client);
        // Our own ports are left out, so they are never offered as endpoints to connect to
        // ourselves.
        if (c == SND_SEQ_CLIENT_SYSTEM || c == client_) continue;
        snd_seq_port_info_set_client(port, c);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both wanted bits must be set: a port that can be read but not subscribed to is no
            // source.
            if ((caps & wantedCaps) != wantedCaps || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            const char* name = snd_seq_port_info_get_name(port);
            out.push_back({endpointId(c, snd_seq_port_info_get_port(port)), name ? name : "", true});
        }
    }
    return out;
}

int AlsaMidiBackend::connectSource(std::int32_t source) {
    if (!seq_ || inPort_ < 0) return -ENODEV;
    return snd_seq_connect_from(seq_, inPort_, clientOf(source), portOf(source));
}

void AlsaMidiBackend::disconnectSource(std::int32_t source) {
    if (seq_ && inPort_ >= 0) snd_seq_disconnect_from(seq_, inPort_, clientOf(source), portOf(source));
}

bool AlsaMidiBackend::send(std::int32_t destination, const midi::Message& message) {
    if (!seq_ || outPort_ < 0 || !encoder_) return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // Drops any state left from an earlier message, so that bytes of two messages cannot mix.
    snd_midi_event_reset_encode(encoder_);
    const std::array<unsigned char, 3> bytes{message.status, message.data1, message.data2};
    // The event counts only if the encoder consumed all three bytes and completed a message from
    // them.
    if (snd_midi_event_encode(encoder_, bytes.data(), long(bytes.size()), &ev) != long(bytes.size()) ||
        ev.type == SND_SEQ_EVENT_NONE)
        return false;
    snd_seq_ev_set_source(&ev, outPort_);
    snd_seq_ev_set_dest(&ev, clientOf(destination), portOf(destination));
    // Direct delivery skips the sequencer's queues, and the direct output call below skips the
    // library's output buffer, so nothing waits for a flush.
    snd_seq_ev_set_direct(&ev);
    return snd_seq_event_output_direct(seq_, &ev) >= 0;
}

void AlsaMidiBackend::readLoop() {
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(std::size_t(count) + 1);
    snd_seq_poll_descriptors(seq_, fds.data(), unsigned(count), POLLIN);
    // The wake descriptor takes the extra last slot, which the loop checks before it reads any
    // event.
    fds.back() = {wakeFd_, POLLIN, 0};
    std::array<unsigned char, kMaxMessageBytes> bytes;
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds.back().revents) return;
        // One read can bring several events into the library's own buffer, where poll no longer
        // sees them, so the loop empties it before sleeping again.
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            const int got = snd_seq_event_input(seq_, &ev);
            if (got == -ENOSPC) continue; // the input overran: what is left still counts
            // A negative result, such as -EAGAIN when nothing is waiting, goes back to poll.
            if (got < 0 || !ev) break;
            if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
                if (isSetupChange(*ev) && onSetup_) onSetup_();
                continue;
            }
            if (!decoder_) continue;
            const long n = snd_midi_event_decode(decoder_, bytes.data(), long(bytes.size()), ev);
            // Events with no MIDI byte form decode to an error or nothing and are dropped. The
            // bytes live in a buffer reused for the next event, so the handler must copy what it
            // keeps.
            if (n > 0 && onBytes_) onBytes_(bytes.data(), std::size_t(n));
        }
    }
}

} // namespace qv
