#pragma once
// MidiLearn: the store's side of MIDI input. A message the MIDI service accepted is learned while a learn
// is pending, else runs the first command bound to it, else fires the first pad bound to it. Learn is armed
// for a pad, a stack step's pad or a command, alone or in the global learn mode, with its banner and the
// flashes of what was learned or run; the MIDI commands run through perform(). The learn state
// itself is the MIDI service's. Part of Playback (`playback().midiLearn()`).
//
// Files (playback/): MidiLearn.cpp.
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/ShowSet.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/PlaybackMidi.h"
#include "store/core/StoreGroup.h"

namespace qv {

class CommandPath;
class ShowDocument;
class StatusLine;
class Playback;
class StackFacts;
class ShowEditing;

class MidiLearn final : public StoreGroup {
    Q_OBJECT

public:
    /// `midi`: the MIDI service Playback was given (it outlives this part).
    MidiLearn(const GroupBasics& basics, ShowDocument& document, Playback& playback, const StackFacts& stacks,
              ShowEditing& editing);
    ~MidiLearn() override;

    /// How long a single learn's "MAPPED" banner stays before the learn ends.
    static constexpr double kLearnClearDelay = 1.2;
    /// How long after a mapping in global learn the banner asks for the next pad or control.
    static constexpr double kLearnNextBannerDelay = 1.4;
    /// How long a command's feedback note sounds.
    static constexpr double kCommandNoteOffDelay = 0.08;

    // ---- Switches, banner and flashes
    /// "MIDI learn is on": the MIDI service's global learn mode, in which clicks on pads and controls arm
    /// learn for them instead of acting.
    bool globalMidiLearn() const { return midi_.globalLearnMode(); }
    const std::optional<std::string>& midiLearnBanner() const { return midiLearnBanner_; }
    void setMidiLearnBanner(std::optional<std::string> text);
    const std::optional<Uuid>& midiFlashButtonId() const { return midiFlashButtonId_; }
    void setMidiFlashButtonId(std::optional<Uuid> id);
    const std::optional<std::string>& midiFlashCommandRaw() const { return midiFlashCommandRaw_; }
    void setMidiFlashCommandRaw(std::optional<std::string> raw);
    /// The MIDI master switch of the service (off at every start); setting it puts it into effect at once.
    bool midiMasterEnabled() const { return midi_.masterEnabled(); }
    void setMidiMasterEnabled(bool on);

    // ---- Input, learn and commands
    /// The MIDI service's input callback: one message it accepted (master and input on). A Note Off does
    /// nothing; a Note On or controller is learned while a learn is pending, else runs the first command
    /// bound to it, else fires the first pad bound to it. Controllers act only at a value of 64 or more
    /// (learn takes any value), but for a command that takes a value, which follows every one.
    void handleMidiInput(const MidiInputAction& action);
    /// The last message handleMidiInput received.
    const std::optional<MidiInputAction>& lastMidiInput() const { return lastMidiInput_; }
    /// The next note or controller binds to `target` (a stack step binds its pad); switches MIDI input on
    /// and shows the learn banner.
    void armMidiLearn(const MidiLearnTarget& target);
    /// Switches the master and input on (never the output) when they are not both on.
    void ensureMidiInputOn();
    /// Global learn mode on or off, with the learn banner and the status line.
    void toggleGlobalMidiLearn();
    /// Ends every learn: the service's flags, the global mode and the banner.
    void clearMidiLearn();
    /// A learn waits: the global mode, or a learn armed by any route (the MIDI Learn chip is lit).
    bool midiLearnWaiting() const;
    /// midiLearnWaiting() asked each time: how long a status message about the learn holds.
    std::function<bool()> whileMidiLearnWaits() const;
    /// Binds the note or the controller (exactly one is given) to the pending learn's target, as one undo
    /// step; a stack step without a pad or a vanished pad leaves the learn pending.
    void applyMidiLearn(int channel, std::optional<std::uint8_t> note, std::optional<std::uint8_t> cc);
    /// Runs one MIDI command through perform(), with its feedback note and flash; in global learn mode
    /// the command is picked as the next learn target instead. `value` (0…127) is what a command that
    /// takes a value sets; the others ignore it.
    void executeMidiCommand(MidiCommand command, int value = 127);
    /// The first pad, over every board, page and pad in order and whatever its kind, whose binding
    /// answers the note (or controller) on `channel` (a binding's channel 0 answers every channel).
    std::optional<SoundButton> findMidiNoteButton(int channel, int note) const;
    std::optional<SoundButton> findMidiCCButton(int channel, int cc) const;

signals:
    void globalMidiLearnChanged();
    void midiLearnBannerChanged();
    void midiFlashButtonIdChanged();
    void midiFlashCommandRawChanged();
    /// The MIDI service's master, input or output switch changed.
    void midiEnableFlagsChanged();
    /// A MIDI flash was just shown: the stacks' flash timer clears it (and the step's flash) a moment later.
    void flashShown();

private:
    engine::EngineClock& clock_;
    CommandPath& commands_;
    ShowDocument& document_;
    StatusLine& status_;
    Playback& playback_;
    const StackFacts& stacks_;
    ShowEditing& editing_;

    /// After a mapping: the learn ends 1.2 s later, or in global learn the banner moves on after 1.4 s.
    void finishMidiMapping();
    /// Drops the pending learn clear and banner, so a learn armed meanwhile stays as armed.
    void cancelLearnWork();

    PlaybackMidi& midi_;
    std::optional<MidiInputAction> lastMidiInput_;
    std::optional<std::string> midiLearnBanner_;
    std::optional<Uuid> midiFlashButtonId_;
    std::optional<std::string> midiFlashCommandRaw_;
    engine::WorkItemPtr learnClearWork_;
    engine::WorkItemPtr learnBannerWork_;
};

} // namespace qv
