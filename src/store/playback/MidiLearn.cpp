// The store's side of MIDI input: a message the service accepted is learned while a learn is pending,
// else runs the first command bound to it, else fires the first pad bound to it. Learn is armed for a pad,
// a stack step's pad or a command, alone or in the global learn mode; the MIDI commands run through
// perform() like every other route, with their feedback note and flash; a value command (the master volume)
// takes the controller's value through the same input table.
//
// The learn state lives in the MIDI service. The delayed steps (the end of a single learn, the banner after
// a mapping in global learn, a command's Note Off) run on the store's clock and go with the store; arming,
// toggling and clearing drop the pending learn steps, so a learn armed meanwhile is never ended by an
// older mapping.
#include <algorithm>
#include <variant>

#include "engine/core/EngineClock.h"
#include "model/json/JsonFwd.h"
#include "store/command/CommandPath.h"
#include "store/command/ShowCommand.h"
#include "store/command/ShowInput.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/rules/StackLookup.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

constexpr int kControllerOnValue = 64;
constexpr int kFeedbackVelocity = 100;

/// Whether a pad's or a command's binding answers the note (or controller) `number` on `channel`.
template <class Binding> bool answers(const Binding& b, int channel, int number, bool controller) {
    const std::optional<std::uint8_t>& in = controller ? b.inCC : b.inNote;
    return (b.inChannel == 0 || b.inChannel == channel) && in && *in == number;
}

std::optional<MidiCommandBinding> boundCommand(const ShowSet& show, int channel, int number, bool controller) {
    if (!show.midiCommands) return std::nullopt;
    for (const auto& b : *show.midiCommands)
        if (answers(b, channel, number, controller)) return b;
    return std::nullopt;
}

std::optional<SoundButton> boundPad(const ShowSet& show, int channel, int number, bool controller) {
    for (const auto& board : show.groups)
        for (const auto& page : board.pages)
            for (const auto& pad : page.buttons)
                if (pad.midi && answers(*pad.midi, channel, number, controller)) return pad;
    return std::nullopt;
}

std::string rawValue(MidiCommand command) { return std::string(json::toRaw(command)); }

} // namespace

MidiLearn::MidiLearn(const GroupBasics& basics, ShowDocument& document, Playback& playback, const StackFacts& stacks,
                     ShowEditing& editing)
    : StoreGroup(basics), clock_(basics.clock), commands_(basics.commands), document_(document), status_(basics.status),
      playback_(playback), stacks_(stacks), editing_(editing), midi_(*basics.services.midi) {}
MidiLearn::~MidiLearn() = default;

// ---- Switches, banner and flashes -------------------------------------------------------------------------

void MidiLearn::setMidiLearnBanner(std::optional<std::string> text) {
    assign(midiLearnBanner_, std::move(text), &MidiLearn::midiLearnBannerChanged);
}
void MidiLearn::setMidiFlashButtonId(std::optional<Uuid> id) {
    assign(midiFlashButtonId_, id, &MidiLearn::midiFlashButtonIdChanged);
}
void MidiLearn::setMidiFlashCommandRaw(std::optional<std::string> raw) {
    assign(midiFlashCommandRaw_, std::move(raw), &MidiLearn::midiFlashCommandRawChanged);
}

void MidiLearn::setMidiMasterEnabled(bool on) {
    midi_.setMasterEnabled(on);
    midi_.applyEnableFlags();
    emit midiEnableFlagsChanged();
}

// ---- Input ------------------------------------------------------------------------------------------------

void MidiLearn::handleMidiInput(const MidiInputAction& action) {
    lastMidiInput_ = action;
    if (action.kind == MidiInputAction::Kind::noteOff) return;
    const auto& midi = midi_;
    const bool noteOn = action.kind == MidiInputAction::Kind::noteOn;
    const int channel = action.channel, number = action.number;

    // The service has already disarmed for this very message: the target or the pad says a learn is pending.
    if (midi.learnArmed() || midi.learnTarget() || midi.learnButtonId()) {
        if (noteOn)
            applyMidiLearn(channel, action.number, std::nullopt);
        else
            applyMidiLearn(channel, std::nullopt, action.number);
        return;
    }
    const auto command = boundCommand(document_.show(), channel, number, !noteOn);
    // A level follows every value of its controller; any other controller is a button that triggers when
    // pushed past the middle, not when released.
    if (!noteOn && !(command && takesValue(command->command)) && action.value < kControllerOnValue) return;

    if (command) {
        executeMidiCommand(command->command, action.value);
        return;
    }
    const auto pad = noteOn ? findMidiNoteButton(channel, number) : findMidiCCButton(channel, number);
    if (pad) commands_.perform(ShowCommand::fire(pad->id));
}

std::optional<SoundButton> MidiLearn::findMidiNoteButton(int channel, int note) const {
    return boundPad(document_.show(), channel, note, false);
}

std::optional<SoundButton> MidiLearn::findMidiCCButton(int channel, int cc) const {
    return boundPad(document_.show(), channel, cc, true);
}

// ---- Arming and ending learn --------------------------------------------------------------------------------

void MidiLearn::cancelLearnWork() {
    learnClearWork_.reset();
    learnBannerWork_.reset();
}

void MidiLearn::ensureMidiInputOn() {
    auto& midi = midi_;
    if (midi.masterEnabled() && midi.inputEnabled()) return;
    if (!midi.masterEnabled()) midi.setMasterEnabled(true);
    midi.setInputEnabled(true);
    midi.applyEnableFlags();
    emit midiEnableFlagsChanged();
}

bool MidiLearn::midiLearnWaiting() const {
    const auto& midi = midi_;
    return midi.globalLearnMode() || midi.learnArmed() || midi.learnWaiting();
}

std::function<bool()> MidiLearn::whileMidiLearnWaits() const {
    return [this] { return midiLearnWaiting(); };
}

void MidiLearn::armMidiLearn(const MidiLearnTarget& target) {
    auto& midi = midi_;
    cancelLearnWork();
    midi.armLearn(target);
    ensureMidiInputOn();
    // The banner names the pad the learn is armed for, so the operator sees which one the controller gets.
    const auto named = [this](const std::optional<Uuid>& pad, const std::string& waiting) {
        const auto found = pad ? document_.show().button(*pad) : std::nullopt;
        return "MIDI LEARN · " + (found ? titleOr(*found, "pad") + " — " : std::string()) + waiting;
    };
    if (const auto* cue = std::get_if<MidiLearnTarget::Cue>(&target.target)) {
        midi.setLearnButtonId(cue->id);
        playback_.setSelectedButtonId(cue->id);
        setMidiLearnBanner(named(cue->id, "waiting for controller (cue)"));
    } else if (const auto* step = std::get_if<MidiLearnTarget::StackStep>(&target.target)) {
        midi.setLearnButtonId(std::nullopt);
        std::optional<Uuid> linked;
        if (const auto stack = stacks_.activeStack())
            if (const auto at = stepIndex(*stack, step->id))
                if (const auto& pad = stack->steps[*at].buttonId) {
                    midi.setLearnButtonId(pad);
                    playback_.setSelectedButtonId(pad);
                    linked = pad;
                }
        setMidiLearnBanner(named(linked, "waiting for controller (stack step → pad)"));
    } else {
        const MidiCommand command = std::get<MidiLearnTarget::Command>(target.target).command;
        midi.setLearnButtonId(std::nullopt);
        setMidiLearnBanner("MIDI LEARN · " + std::string(title(command)) + " — press controller");
        setMidiFlashCommandRaw(rawValue(command));
        emit flashShown();
    }
}

void MidiLearn::toggleGlobalMidiLearn() {
    auto& midi = midi_;
    cancelLearnWork();
    if (midi.globalLearnMode()) {
        clearMidiLearn();
        status_.set("MIDI Learn OFF");
        return;
    }
    midi.setGlobalLearnMode(true);
    midi.setLearnArmed(true);
    midi.setLearnTarget(std::nullopt);
    midi.setLearnButtonId(std::nullopt);
    emit globalMidiLearnChanged();
    ensureMidiInputOn();
    setMidiLearnBanner("MIDI LEARN · click a pad, stack step, or control — then press controller");
    status_.set("MIDI Learn ON · click a pad or control, then press controller", whileMidiLearnWaits());
}

void MidiLearn::clearMidiLearn() {
    auto& midi = midi_;
    cancelLearnWork();
    const bool wasOn = midi.globalLearnMode();
    midi.setLearnArmed(false);
    midi.setGlobalLearnMode(false);
    midi.setLearnButtonId(std::nullopt);
    midi.setLearnTarget(std::nullopt);
    if (wasOn) emit globalMidiLearnChanged();
    setMidiLearnBanner(std::nullopt);
}

// ---- Applying a learned message ----------------------------------------------------------------------------

void MidiLearn::applyMidiLearn(int channel, std::optional<std::uint8_t> note, std::optional<std::uint8_t> cc) {
    auto& midi = midi_;
    std::optional<MidiLearnTarget> target = midi.learnTarget();
    if (!target && midi.learnButtonId()) target = MidiLearnTarget::cue(*midi.learnButtonId());
    if (!target) return; // nothing picked yet (global learn): nothing to bind

    if (const auto* step = std::get_if<MidiLearnTarget::StackStep>(&target->target)) {
        std::optional<Uuid> pad;
        if (const auto stack = stacks_.activeStack())
            if (const auto at = stepIndex(*stack, step->id)) pad = stack->steps[*at].buttonId;
        if (!pad) {
            status_.set("Stack step has no linked pad — re-add from board");
            return;
        }
        target = MidiLearnTarget::cue(*pad);
    }

    ShowDocument& document = document_;
    const auto in = std::uint8_t(channel);
    if (const auto* command = std::get_if<MidiLearnTarget::Command>(&target->target)) {
        // A note has no travel to set a level with: the learn waits for a controller.
        if (note && takesValue(command->command)) {
            status_.set(std::string(title(command->command)) + " needs a controller (CC)", whileMidiLearnWaits());
            return;
        }
        document.registerUndo("MIDI command learn");
        MidiCommandBinding binding;
        binding.command = command->command;
        binding.inChannel = in;
        binding.inNote = note;
        binding.inCC = cc;
        binding.outChannel = in == 0 ? 1 : in;
        binding.outNote = note;
        binding.sendOnExecute = note.has_value();
        // A command has at most one binding: the new one replaces any older.
        auto bindings = document.show().midiCommands.value_or(std::vector<MidiCommandBinding>{});
        std::erase_if(bindings, [&](const MidiCommandBinding& b) { return b.command == command->command; });
        bindings.push_back(binding);
        document.editShow([&](ShowSet& s) { s.midiCommands = std::move(bindings); });
        document.markShowChanged();

        const std::string summary = binding.summary();
        midi.setLastLearned(summary);
        status_.set("MIDI learned · " + summary);
        setMidiFlashCommandRaw(rawValue(command->command));
        emit flashShown();
        setMidiLearnBanner("MAPPED · " + summary);
    } else {
        auto pad = document.show().button(std::get<MidiLearnTarget::Cue>(target->target).id);
        if (!pad) return; // gone meanwhile: the learn stays pending
        document.registerUndo("MIDI learn");
        MidiBinding binding = pad->midi.value_or(MidiBinding{});
        binding.inChannel = in;
        binding.inNote = note;
        binding.inCC = cc;
        // A learned note also becomes the pad's feedback; a learned controller leaves the output alone.
        if (note) {
            binding.sendOnFire = true;
            if (in != 0) binding.outChannel = in;
            if (!binding.outNote) binding.outNote = note;
        }
        pad->midi = binding;
        editing_.updateButton(*pad, false);

        const std::string text = pad->title + " ← " + binding.inSummary();
        midi.setLastLearned(text);
        status_.set("MIDI learned · " + text);
        setMidiFlashButtonId(pad->id);
        emit flashShown();
        setMidiLearnBanner("MAPPED · " + text);
    }
    finishMidiMapping();
}

void MidiLearn::finishMidiMapping() {
    auto& midi = midi_;
    cancelLearnWork();
    midi.setLearnTarget(std::nullopt);
    midi.setLearnButtonId(std::nullopt);
    if (midi.globalLearnMode()) {
        midi.setLearnArmed(true);
        status_.set(status_.message() + " · Learn still ON");
        learnBannerWork_ = clock_.after(kLearnNextBannerDelay, [this] {
            learnBannerWork_.reset();
            if (midi_.globalLearnMode()) setMidiLearnBanner("MIDI LEARN · click next pad or control");
        });
        return;
    }
    // The mapping banner stays a moment; the learn itself ends now.
    midi.setLearnArmed(false);
    learnClearWork_ = clock_.after(kLearnClearDelay, [this] { clearMidiLearn(); });
}

// ---- Commands ------------------------------------------------------------------------------------------------

void MidiLearn::executeMidiCommand(MidiCommand command, int value) {
    auto& midi = midi_;
    if (midi.globalLearnMode()) {
        armMidiLearn(MidiLearnTarget::command(command));
        return;
    }

    if (const auto input = inputOf(command))
        commands_.performInput(InputRoute::midi, *input);
    else if (const auto set = valueCommandOf(command, value))
        commands_.performInput(InputRoute::midi, *set);
    // What the MIDI route says besides: the workspace and mode switches have no control on screen to show.
    switch (command) {
    case MidiCommand::multiPlay: status_.set(playback_.modes().multiPlay() ? "Multi-Play ON" : "Cue mode"); break;
    case MidiCommand::boardMode: status_.set("Board"); break;
    case MidiCommand::stacksMode:
        // A field left in editing would keep the keys meant for the stacks.
        playback_.playbackServices().focus->endTextEditing();
        status_.set("Stacks");
        break;
    default: break;
    }

    // Feedback from the command's first binding; the service's switches and destination gate it.
    if (const auto& bindings = document_.show().midiCommands) {
        const auto it = std::find_if(bindings->begin(), bindings->end(),
                                     [&](const MidiCommandBinding& b) { return b.command == command; });
        if (it != bindings->end() && it->sendOnExecute && it->isSendable()) {
            const int channel = it->outChannel, note = *it->outNote;
            midi.sendNoteOn(channel, note, kFeedbackVelocity);
            playback_.runLater(kCommandNoteOffDelay, [this, channel, note] { midi_.sendNoteOff(channel, note); });
        }
    }
    setMidiFlashCommandRaw(rawValue(command));
    emit flashShown();
}

} // namespace qv
