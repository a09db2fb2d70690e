#pragma once
// The store's MIDI interface: the three switches, the chosen source and destination, output of notes and
// the panic, the input callback into the store, and the learn state the store writes and the service
// reads. The MIDI service (src/control/midi/) implements it; the store runs on a portless stand-in when it
// is given none, and tests give a recording fake.
//
// Threads: main thread only, like the store; the service does its sending and receiving elsewhere.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/MidiBinding.h"
#include "platform/core/Uuid.h"
#include "platform/midi/MidiEndpointInfo.h"

namespace qv {

/// One decoded incoming message. Channel 1…16; every other number 0…127.
struct MidiInputAction {
    enum class Kind { noteOn, noteOff, cc };
    Kind kind = Kind::noteOn;
    std::uint8_t channel = 1;
    std::uint8_t number = 0; // the note, or the controller
    std::uint8_t value = 0;  // the velocity (never 0 for noteOn; 0 for noteOff), or the controller's value

    static MidiInputAction noteOn(int channel, int note, int velocity) {
        return {Kind::noteOn, std::uint8_t(channel), std::uint8_t(note), std::uint8_t(velocity)};
    }
    static MidiInputAction noteOff(int channel, int note) {
        return {Kind::noteOff, std::uint8_t(channel), std::uint8_t(note), 0};
    }
    static MidiInputAction cc(int channel, int controller, int value) {
        return {Kind::cc, std::uint8_t(channel), std::uint8_t(controller), std::uint8_t(value)};
    }
    friend bool operator==(const MidiInputAction&, const MidiInputAction&) = default;
};

class PlaybackMidi {
public:
    virtual ~PlaybackMidi() = default;

    // ---- Switches: all off when the service starts, none stored.
    /// Output needs master and output on; the input is connected only with master and input on.
    virtual bool masterEnabled() const = 0;
    virtual bool outputEnabled() const = 0;
    virtual bool inputEnabled() const = 0;
    /// Set the switch only; applyEnableFlags() puts a master or input change into effect.
    virtual void setMasterEnabled(bool on) = 0;
    virtual void setInputEnabled(bool on) = 0;
    /// Takes effect at the next send; nothing else happens.
    virtual void setOutputEnabled(bool on) = 0;
    /// Puts the switches into effect: master off turns input off too (master on never turns it on), the
    /// input is reconnected by the switches, and the change is logged. Audio is never touched.
    virtual void applyEnableFlags() = 0;

    // ---- Endpoints. A service without ports lists none.
    /// Sources and destinations in the system's order, as of the last refresh.
    virtual std::vector<MidiEndpointInfo> sources() const { return {}; }
    virtual std::vector<MidiEndpointInfo> destinations() const { return {}; }
    virtual std::optional<std::int32_t> selectedSourceId() const { return std::nullopt; }
    virtual std::optional<std::int32_t> selectedDestinationId() const { return std::nullopt; }
    /// Chooses the input source; reconnectInput() puts it into effect.
    virtual void setSelectedSourceId(std::optional<std::int32_t> /*id*/) {}
    /// Chooses the output destination; the next send uses it.
    virtual void setSelectedDestinationId(std::optional<std::int32_t> /*id*/) {}
    /// Lists the endpoints again, chooses the first of each kind where nothing is chosen, reconnects.
    virtual void refreshEndpoints() {}
    /// Disconnects the input and connects the chosen source when master and input are on.
    virtual void reconnectInput() {}

    // ---- Output. Nothing is sent unless master and output are on and the destination is listed.
    /// Channel 1…16, note and velocity 0…127 (outside values are brought in; velocity 0 goes as 1).
    virtual void sendNoteOn(int channel, int note, int velocity) = 0;
    virtual void sendNoteOff(int channel, int note) = 0;
    /// All notes off on every channel (Control Change 123, value 0, channels 1…16), queued on the output
    /// and returning at once.
    virtual void midiPanic() = 0;

    // ---- Input.
    /// Receives every message the service accepted (master and input on), on the main thread. The store
    /// installs it when it is built and removes it when it goes.
    using InputHandler = std::function<void(const MidiInputAction&)>;
    void setInputHandler(InputHandler handler) { inputHandler_ = std::move(handler); }
    /// Hands an accepted message to the input handler, if one is installed.
    void deliverInput(const MidiInputAction& action) const {
        if (inputHandler_) inputHandler_(action);
    }

    // ---- Learn. The store writes the learn state; the service reads it when a message comes in and
    // disarms the learn after capturing one.
    /// A learn is waiting for the next note or controller (armed, or the global learn mode).
    virtual bool learnWaiting() const = 0;
    /// Binds the next incoming note or controller to `target`.
    virtual void armLearn(const MidiLearnTarget& target) = 0;
    /// The operator's mode for learning several mappings in a row: a click on a pad or control picks
    /// what the next controller message is bound to.
    bool globalLearnMode() const { return globalLearnMode_; }
    void setGlobalLearnMode(bool on) { change(globalLearnMode_, on); }
    /// The next note or controller message is captured for learn.
    bool learnArmed() const { return learnArmed_; }
    void setLearnArmed(bool on) { change(learnArmed_, on); }
    /// What the pending learn binds to; read and written by the store only.
    const std::optional<MidiLearnTarget>& learnTarget() const { return learnTarget_; }
    void setLearnTarget(std::optional<MidiLearnTarget> target) { change(learnTarget_, std::move(target)); }
    /// The pad the learn is aimed at.
    const std::optional<Uuid>& learnButtonId() const { return learnButtonId_; }
    void setLearnButtonId(std::optional<Uuid> id) { change(learnButtonId_, std::move(id)); }
    /// The text of the last captured or learned mapping ("—" at first).
    const std::string& lastLearned() const { return lastLearned_; }
    void setLastLearned(std::string text) { change(lastLearned_, std::move(text)); }

protected:
    /// Called after any learn field changed value (main thread).
    virtual void learnStateChanged() {}

private:
    template <class T, class V> void change(T& field, V&& value) {
        if (field == value) return;
        field = std::forward<V>(value);
        learnStateChanged();
    }

    InputHandler inputHandler_;
    bool globalLearnMode_ = false;
    bool learnArmed_ = false;
    std::optional<MidiLearnTarget> learnTarget_;
    std::optional<Uuid> learnButtonId_;
    std::string lastLearned_ = "\u2014";
};

} // namespace qv
