#pragma once
// The program's one MIDI service: the client with its input and output port on a MidiBackend, the listed
// sources and destinations with the chosen one of each, the three switches, the decoding of incoming
// Note On, Note Off and Control Change messages, the last event and the activity log, the learn capture,
// and output of notes and the panic on a serial sender of its own. It is the store's MIDI interface: the
// application builds it and hands it to the store, which installs its input callback.
//
// Threads: main thread, except parse() (any thread). Incoming bytes are decoded on the backend's input
// thread and handed over by a queued call; setup changes likewise. Sends are built on the calling thread
// and go out in call order on the output thread ("quorvales.midi.out"), never waiting for it.
#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/SerialQueue.h"
#include "platform/midi/MidiBackend.h"
#include "store/core/PlaybackMidi.h"

namespace qv {

class MidiService final : public QObject, public PlaybackMidi {
    Q_OBJECT

public:
    /// The most bytes of one message that are looked at.
    static constexpr std::size_t kMaxMessageBytes = 256;
    /// The activity log keeps this many lines, newest first.
    static constexpr std::size_t kMaxLogLines = 80;

    /// Opens the backend's client ("MIDI client failed: " and the status when it cannot; the service is
    /// usable all the same and sends nothing) and lists the endpoints. Every switch starts off.
    explicit MidiService(std::shared_ptr<MidiBackend> backend, QObject* parent = nullptr);
    ~MidiService() override;

    /// Any thread. The first message of the bytes: Note On, Note Off (also a Note On of velocity 0) or
    /// Control Change, with channel 1…16. Nothing for anything else, for too few bytes, for bytes that start
    /// with a data byte (no running status) or when a data byte has its top bit set.
    static std::optional<MidiInputAction> parse(std::span<const std::uint8_t> bytes);

    std::string backendName() const { return backend_->name(); }

    // ---- PlaybackMidi
    bool masterEnabled() const override { return master_; }
    bool outputEnabled() const override { return output_; }
    bool inputEnabled() const override { return input_; }
    void setMasterEnabled(bool on) override;
    void setInputEnabled(bool on) override;
    void setOutputEnabled(bool on) override;
    void applyEnableFlags() override;
    std::vector<MidiEndpointInfo> sources() const override { return sources_; }
    std::vector<MidiEndpointInfo> destinations() const override { return destinations_; }
    std::optional<std::int32_t> selectedSourceId() const override { return selectedSource_; }
    std::optional<std::int32_t> selectedDestinationId() const override { return selectedDestination_; }
    void setSelectedSourceId(std::optional<std::int32_t> id) override;
    void setSelectedDestinationId(std::optional<std::int32_t> id) override;
    void refreshEndpoints() override;
    void reconnectInput() override;
    void sendNoteOn(int channel, int note, int velocity) override;
    void sendNoteOff(int channel, int note) override;
    void midiPanic() override;
    bool learnWaiting() const override { return learnArmed() || globalLearnMode(); }
    void armLearn(const MidiLearnTarget& target) override;

    /// The source connected to the input port now.
    std::optional<std::int32_t> connectedSourceId() const { return connectedSource_; }
    /// "Note On ch1 n60 v100" … of the last accepted message; "—" before the first.
    const std::string& lastEvent() const { return lastEvent_; }
    /// Activity lines, newest first: the local time, two spaces, the text.
    const std::vector<std::string>& activityLog() const { return activityLog_; }
    /// Blocks until every message queued so far has been handed to the backend (tests and shutdown).
    void flushOutput();

signals:
    void switchesChanged();
    void endpointsChanged();
    /// The last event or the activity log changed.
    void activityChanged();
    void learnChanged();

protected:
    void learnStateChanged() override { emit learnChanged(); }

private:
    void setupClient();
    void handleBytes(const std::uint8_t* bytes, std::size_t count);
    void setupChanged();
    void receive(const MidiInputAction& action);
    void log(const std::string& text);
    std::optional<std::int32_t> destinationForSending() const;
    void queueSend(std::vector<midi::Message> messages);

    std::shared_ptr<MidiBackend> backend_;
    bool clientOpen_ = false;
    bool master_ = false;
    bool input_ = false;
    bool output_ = false;
    std::vector<MidiEndpointInfo> sources_;
    std::vector<MidiEndpointInfo> destinations_;
    std::optional<std::int32_t> selectedSource_;
    std::optional<std::int32_t> selectedDestination_;
    std::optional<std::int32_t> connectedSource_;
    std::string lastEvent_ = "\u2014";
    std::vector<std::string> activityLog_;
    std::atomic<bool> refreshQueued_{false};
    /// The sender: what was queued still goes out when the service goes (a panic at quit), for so long.
    static constexpr std::chrono::milliseconds kSendBound{1000};
    SerialQueue out_{"quorvales.midi.out"};
};

} // namespace qv
