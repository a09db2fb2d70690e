#pragma once
// The system's MIDI as the MIDI service uses it: one client with an input and an output port, the
// listed sources and destinations, connecting one source to the input, and sending one message to a
// destination. Backends: `alsa` (the ALSA sequencer) and `virtual` (in-process endpoints for tests).
//
// Threads: "main" is the thread that owns the service; the "input thread" is the backend's own reader
// (alsa) or whoever feeds a virtual source; the "output thread" is the service's serial sender.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiEndpointInfo.h"
#include "platform/midi/MidiMessage.h"

namespace qv {

class MidiBackend {
public:
    /// Input thread. The bytes of one incoming message; the handler only decodes and posts to the main
    /// thread.
    using BytesHandler = std::function<void(const std::uint8_t* bytes, std::size_t count)>;
    /// Input thread. The system's MIDI setup changed: an endpoint came, went or was renamed.
    using SetupHandler = std::function<void()>;

    virtual ~MidiBackend() = default;

    /// Any thread. "alsa" or "virtual".
    virtual std::string name() const = 0;
    /// Main thread, once. Creates the client "Quorvales" with the ports "Quorvales In" and "Quorvales Out"
    /// and starts delivering to the handlers. 0 on success; otherwise the system's status (alsa: a
    /// negative error number), and there is no client: nothing is listed, connected or sent.
    virtual int open(BytesHandler onBytes, SetupHandler onSetupChanged) = 0;
    /// Main thread. Disconnects and releases client and ports; no handler runs once it returns.
    virtual void close() = 0;

    /// Main thread. The endpoints in the system's order (not ours); a name may be empty.
    virtual std::vector<MidiEndpointInfo> sources() = 0;
    virtual std::vector<MidiEndpointInfo> destinations() = 0;
    /// Main thread. Connects the source to the input port: 0, or the system's status.
    virtual int connectSource(std::int32_t source) = 0;
    virtual void disconnectSource(std::int32_t source) = 0;

    /// Output thread only. Sends one message to the destination at once; false when it did not go.
    virtual bool send(std::int32_t destination, const midi::Message& message) = 0;
};

/// Main thread. The backend QUORVALES_MIDI_BACKEND names ("alsa" or "virtual"; default alsa). Never null;
/// a backend that cannot reach the system says so when it is opened.
std::shared_ptr<MidiBackend> createMidiBackend();

} // namespace qv
