#pragma once
// The ALSA sequencer: a client "Quorvales" with a writable port "Quorvales In" and a readable port
// "Quorvales Out". An endpoint is another client's port, its unique id (client << 8) | port. The system's
// announce port is connected to our input, so clients and ports coming and going reach the setup handler.
// A reader thread polls the sequencer and turns each event back into MIDI bytes with snd_midi_event.
//
// Threads: open, close, listing and connecting on the main thread; the reader thread delivers; send() on
// the service's output thread. The three touch separate parts of the sequencer handle (input buffer,
// control calls, direct writes), so they take no lock.
#include <atomic>
#include <thread>

#include "platform/midi/MidiBackend.h"

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace qv {

class AlsaMidiBackend final : public MidiBackend {
public:
    AlsaMidiBackend() = default;
    ~AlsaMidiBackend() override;
    AlsaMidiBackend(const AlsaMidiBackend&) = delete;
    AlsaMidiBackend& operator=(const AlsaMidiBackend&) = delete;

    std::string name() const override { return "alsa"; }
    int open(BytesHandler onBytes, SetupHandler onSetupChanged) override;
    void close() override;
    std::vector<MidiEndpointInfo> sources() override;
    std::vector<MidiEndpointInfo> destinations() override;
    int connectSource(std::int32_t source) override;
    void disconnectSource(std::int32_t source) override;
    bool send(std::int32_t destination, const midi::Message& message) override;

    /// Main thread. Our client number, -1 while closed (tests connect to our ports with it).
    int clientId() const { return client_; }
    int inputPort() const { return inPort_; }
    int outputPort() const { return outPort_; }

private:
    std::vector<MidiEndpointInfo> endpoints(unsigned wantedCaps);
    void readLoop();

    snd_seq_t* seq_ = nullptr;
    int client_ = -1;
    int inPort_ = -1;
    int outPort_ = -1;
    snd_midi_event_t* decoder_ = nullptr; // reader thread only
    snd_midi_event_t* encoder_ = nullptr; // output thread only
    int wakeFd_ = -1;
    std::thread reader_;
    BytesHandler onBytes_;
    SetupHandler onSetup_;
};

} // namespace qv
