// How a workspace's cues become pads and stack steps: MIDI messages and triggers, timing, flags, hot
// keys, loop and rate, names and labels. One workspace holds every case; each case checks its own pad
// and step.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "QLabRig.h"

using namespace qv;
using test::ArchiveWriter;
using W = ArchiveWriter;

namespace {

// One row of the table. `fields` receives the writer that builds the whole workspace, so a case
// can add objects of its own and refer to them; `check` later receives the pad and the step that
// came from that cue. The label is shown when a check fails.
struct CueCase {
    const char* label;
    const char* className;
    std::function<W::Fields(W&)> fields;
    std::function<void(const SoundButton&, const StackStep&)> check;
};

// Fields of a raw MIDI message. Despite the name, the status decides what it is: the cases also
// pass control and program changes, and reuse it for trigger objects. The writer is not needed.
W::Fields midiNote(W&, std::int64_t channel, std::int64_t status, std::int64_t number, std::int64_t velocity) {
    return {{"channel", W::integer(channel)},
            {"status", W::integer(status)},
            {"byte1", W::integer(number)},
            {"byte2", W::integer(velocity)}};
}

// The binding expected from a cue that sends a note. Fields not set here keep their defaults, and
// the tests compare whole bindings, so a stray incoming channel or note fails too. The cases pass
// the values after limiting: channel 0 becomes 1, channel 20 becomes 16, and note 300 becomes 127.
MidiBinding sending(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    MidiBinding b;
    b.outChannel = channel;
    b.outNote = note;
    b.outVelocity = velocity;
    b.sendOnFire = true;
    return b;
}

// Compared as a whole, dash included. It is expected only where a MIDI cue has no note to send and
// no notes text of its own.
const std::string kMidiHint = "QLab MIDI cue — assign out note in Cue Editor if empty";

// The order matters: the test turns row i into cue i and expects it back as pad i and step i.
std::vector<CueCase> cases() {
    return {
        // MIDI output messages.
        {"control change", "MIDICue", [](W& w) { return midiNote(w, 3, 0xB0, 7, 200); },
         [](const SoundButton& pad, const StackStep&) {
             // A velocity of 200 is limited to 127. The controller number 7 shows up twice, as the
             // outgoing note and as the incoming controller, and no note-off is sent on stop.
             auto want = sending(3, 7, 127);
             want.sendNoteOffOnStop = false;
             want.inCC = 7;
             EXPECT_EQ(pad.midi, want);
             EXPECT_EQ(pad.kind, ButtonKind::midi);
             EXPECT_EQ(pad.subtitle, "MIDI");
         }},
        {"note with velocity 0", "MIDICue",
         [](W&) -> W::Fields {
             // The same message under other field names: command, note and velocity in place of
             // status, byte1 and byte2.
             return {{"command", W::integer(0x90)}, {"note", W::integer(60)}, {"velocity", W::integer(0)}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             // The missing channel falls back to 1. Velocity 0 is raised to 1, since a note-on
             // with velocity 0 means note-off in MIDI and the pad would sound nothing.
             EXPECT_EQ(pad.midi, sending(1, 60, 1));
             EXPECT_EQ(step.notes, ""); // sends on fire: no hint
         }},
        {"channel 0", "MIDICue", [](W& w) { return midiNote(w, 0, 0x90, 61, 90); },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.midi, sending(1, 61, 90)); }},
        {"channel 20", "MIDICue", [](W& w) { return midiNote(w, 20, 0x90, 62, 90); },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.midi, sending(16, 62, 90)); }},
        {"note above 127", "MidiCue", [](W& w) { return midiNote(w, 2, 0x80, 300, 64); },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.midi, sending(2, 127, 64)); }},
        {"no note, channel 5", "MIDICue",
         [](W&) -> W::Fields {
             return {{"channel", W::integer(5)}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             // A channel without a note is still worth keeping, so a binding exists, but
             // sendOnFire stays at its default and the hint asks for the note.
             MidiBinding want;
             want.outChannel = 5;
             EXPECT_EQ(pad.midi, want);
             EXPECT_EQ(step.notes, kMidiHint);
         }},
        {"no note, default channel", "MIDICue",
         [](W& w) -> W::Fields {
             // An empty notes text counts as no notes, so the hint still takes its place.
             return {{"notes", w.str("")}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             EXPECT_EQ(pad.midi, std::nullopt); // the default binding is left out
             EXPECT_EQ(step.notes, kMidiHint);
         }},
        {"no note, own notes kept", "MIDICue",
         [](W& w) -> W::Fields {
             // No note here either, which would bring up the hint, but the cue's own text is not
             // overwritten.
             return {{"notes", w.str("cue the band")}};
         },
         [](const SoundButton&, const StackStep& step) { EXPECT_EQ(step.notes, "cue the band"); }},
        {"message list", "MIDICue",
         [](W& w) -> W::Fields {
             // The first message has a channel but no note. It must be passed over as a whole: the
             // expected channel is 6, from the second message, and not 4.
             const auto silent = w.object("Message", {{"channel", W::integer(4)}});
             const auto note = w.object("Message", midiNote(w, 6, 0x90, 70, 80));
             return {{"messages", W::uid(w.array({silent, note}))}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.midi, sending(6, 70, 80)); }},
        // MIDI triggers.
        {"note trigger", "AudioCue",
         [](W& w) -> W::Fields {
             return {
                 {"useMIDITrigger", W::integer(1)}, // an integer read as a Boolean
                 {"midiTrigger", W::uid(w.object("Trigger", {{"channel", W::integer(3)}, {"byte1", W::integer(64)}}))}};
         },
         [](const SoundButton& pad, const StackStep&) {
             ASSERT_TRUE(pad.midi);
             EXPECT_EQ(pad.midi->inChannel, 3);
             EXPECT_EQ(pad.midi->inNote, 64);
             EXPECT_EQ(pad.midi->inCC, std::nullopt);
             // A trigger fills the incoming side only; firing the pad must not send anything.
             EXPECT_FALSE(pad.midi->sendOnFire);
         }},
        {"control trigger on channel 30", "AudioCue",
         [](W& w) -> W::Fields {
             return {{"useMIDITrigger", W::boolean(true)},
                     {"midiTrigger", W::uid(w.object("Trigger", midiNote(w, 30, 0xB0, 9, 0)))}};
         },
         [](const SoundButton& pad, const StackStep&) {
             ASSERT_TRUE(pad.midi);
             // Channel 30 is limited to 16, as for outgoing messages. The control status puts
             // byte1 in inCC and leaves inNote empty.
             EXPECT_EQ(pad.midi->inChannel, 16);
             EXPECT_EQ(pad.midi->inCC, 9);
             EXPECT_EQ(pad.midi->inNote, std::nullopt);
         }},
        {"program change trigger", "AudioCue",
         [](W& w) -> W::Fields {
             return {{"useMIDITrigger", W::boolean(true)},
                     {"midiTrigger", W::uid(w.object("Trigger", midiNote(w, 2, 0xC0, 9, 0)))}};
         },
         [](const SoundButton& pad, const StackStep&) {
             // A program change is neither a note nor a controller, so its number 9 is dropped and
             // the channel is all that remains.
             MidiBinding want;
             want.inChannel = 2;
             EXPECT_EQ(pad.midi, want);
         }},
        {"trigger switched off", "AudioCue",
         [](W& w) -> W::Fields {
             // The trigger object is complete and would give a note; the switch alone keeps it
             // from becoming a binding.
             return {{"useMIDITrigger", W::boolean(false)},
                     {"midiTrigger", W::uid(w.object("Trigger", midiNote(w, 2, 0x90, 9, 0)))}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.midi, std::nullopt); }},
        // Timing and continue modes.
        {"waits", "AudioCue",
         [](W&) -> W::Fields {
             // The negative wait becomes 0 instead of reaching the step, and the integer 3 is
             // accepted where a number of seconds is expected.
             return {{"preWait", W::real(-1)}, {"postWait", W::integer(3)}};
         },
         [](const SoundButton&, const StackStep& step) {
             EXPECT_EQ(step.preWait, 0);
             EXPECT_EQ(step.postWait, 3);
         }},
        {"continue 1", "AudioCue",
         [](W&) -> W::Fields {
             return {{"continueMode", W::integer(1)}};
         },
         [](const SoundButton&, const StackStep& step) {
             EXPECT_EQ(step.continueMode, StackContinueMode::afterDelay);
         }},
        {"continue 2 as text", "AudioCue",
         [](W& w) -> W::Fields {
             // A number written as text is accepted: "2" gives afterEnd.
             return {{"continueMode", w.str("2")}};
         },
         [](const SoundButton&, const StackStep& step) { EXPECT_EQ(step.continueMode, StackContinueMode::afterEnd); }},
        {"continue text with a space", "AudioCue",
         [](W& w) -> W::Fields {
             // The text is not trimmed before it is read as a number, so " 2" does not count as 2
             // and the mode falls back to stop.
             return {{"continueMode", w.str(" 2")}};
         },
         [](const SoundButton&, const StackStep& step) { EXPECT_EQ(step.continueMode, StackContinueMode::stop); }},
        {"continue 3", "AudioCue",
         [](W&) -> W::Fields {
             // Modes 1 and 2 have a meaning of their own in this table; 3 has none and ends up as
             // stop.
             return {{"continueMode", W::real(3.0)}};
         },
         [](const SoundButton&, const StackStep& step) { EXPECT_EQ(step.continueMode, StackContinueMode::stop); }},
        {"tiny start", "AudioCue",
         [](W&) -> W::Fields {
             // Half a millisecond is too little to count as a start point, so the mark becomes
             // exactly 0.
             return {{"startTime", W::real(0.0005)}};
         },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_EQ(pad.markIn, 0);
             EXPECT_EQ(pad.markOut, std::nullopt);
         }},
        {"end too close to start", "AudioCue",
         [](W&) -> W::Fields {
             // The end lies only 0.005 s after the start. Such a region is not worth playing, so
             // the end mark is dropped while the start stays at 2.
             return {{"startTime", W::real(2)}, {"endTime", W::real(2.005)}};
         },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_EQ(pad.markIn, 2);
             EXPECT_EQ(pad.markOut, std::nullopt);
         }},
        {"start and end", "AudioCue",
         [](W&) -> W::Fields {
             return {{"startTime", W::integer(2)}, {"endTime", W::real(5)}};
         },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_EQ(pad.markIn, 2);
             EXPECT_EQ(pad.markOut, 5);
             // 5 - 2 = 3: without a media file to measure, the two marks give the length.
             EXPECT_EQ(pad.duration, 3); // no media: the played region
         }},
        {"values that are not finite", "AudioCue",
         [](W&) -> W::Fields {
             // The infinite and NaN values must each fall back as if the field were absent. Let
             // through, they would spread into the duration and the tempo; the workspace is
             // written in binary form, which can carry them.
             const double inf = std::numeric_limits<double>::infinity();
             return {{"preWait", W::real(inf)},
                     {"startTime", W::real(std::numeric_limits<double>::quiet_NaN())},
                     {"endTime", W::real(inf)},
                     {"rate", W::real(inf)}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             EXPECT_EQ(step.preWait, 0);
             EXPECT_EQ(pad.markIn, 0);
             EXPECT_EQ(pad.markOut, std::nullopt);
             EXPECT_EQ(pad.duration, 0);
             EXPECT_FALSE(pad.effects.tempoOn);
         }},
        // Flags, loop and rate.
        {"flags from integers", "AudioCue",
         [](W&) -> W::Fields {
             // Integers are read as Booleans here. "armed" is set to 0 because a cue is armed by
             // default, so only a false value shows that the field was read at all.
             return {{"armed", W::integer(0)},
                     {"flagged", W::integer(1)},
                     {"fadeAndStopOthers", W::boolean(true)},
                     {"infiniteLoop", W::integer(1)}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             EXPECT_FALSE(step.armed);
             EXPECT_TRUE(step.flagged);
             EXPECT_TRUE(step.fadeStopOthers);
             EXPECT_TRUE(pad.loop);
         }},
        {"defaults", "AudioCue", [](W&) -> W::Fields { return {}; },
         [](const SoundButton& pad, const StackStep& step) {
             // Pins what a cue without any fields becomes. The title falls back to a word for the
             // kind of cue, as "Mic" does further down.
             EXPECT_TRUE(step.armed);
             EXPECT_FALSE(step.flagged);
             EXPECT_FALSE(pad.loop);
             EXPECT_FALSE(pad.effects.tempoOn);
             EXPECT_EQ(step.secondTrigger, StackSecondTrigger::doNothing);
             EXPECT_EQ(step.bpm, 120);
             EXPECT_EQ(pad.title, "Audio");
         }},
        {"rate near 1", "AudioCue",
         [](W&) -> W::Fields {
             // A rate just 0.0005 away from 1 counts as normal speed, so the tempo effect is not
             // switched on for a rounding difference.
             return {{"rate", W::real(1.0005)}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_FALSE(pad.effects.tempoOn); }},
        {"rate 1.5", "AudioCue",
         [](W&) -> W::Fields {
             return {{"rate", W::real(1.5)}};
         },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_TRUE(pad.effects.tempoOn);
             // The archive holds the rate as a double and the pad's tempo is compared as a float,
             // hence the comparison with a tolerance.
             EXPECT_FLOAT_EQ(pad.effects.tempo, 1.5f);
         }},
        // Hot keys, numbers, names and labels.
        {"hot key letter", "AudioCue",
         [](W& w) -> W::Fields {
             return {{"hotKey", w.str("Q")}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             // The letter is stored in lower case, and the pad and the step have to agree on it.
             EXPECT_EQ(pad.hotkey, "q");
             EXPECT_EQ(step.hotkey, "q");
         }},
        {"hot key of two letters", "AudioCue",
         [](W& w) -> W::Fields {
             // A text longer than one character is ignored as a whole, not shortened to its first
             // letter.
             return {{"hotKey", w.str("QW")}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.hotkey, std::nullopt); }},
        {"hot key record", "AudioCue",
         [](W& w) -> W::Fields {
             // The key may also come as an object; its character is then read from this field and
             // lowered in the same way.
             return {{"hotKey", W::uid(w.object("Key", {{"QLActionKeyKeyCharacter", w.str("Z")}}))}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.hotkey, "z"); }},
        {"number with spaces", "AudioCue",
         [](W& w) -> W::Fields {
             return {{"number", w.str(" 12 ")}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             // The two places treat the number differently: the subtitle keeps the spaces as
             // written, so " 12 " is followed by a second space before the dot, while the step's
             // cue number is trimmed. "Main" is the name of the cue list.
             EXPECT_EQ(pad.subtitle, "# 12  · Main");
             EXPECT_EQ(step.cueNumber, "12");
         }},
        {"numbered MIDI cue", "MIDICue",
         [](W& w) -> W::Fields {
             // For a MIDI cue the kind, not the list name, follows the number.
             return {{"number", w.str("12")}};
         },
         [](const SoundButton& pad, const StackStep&) { EXPECT_EQ(pad.subtitle, "#12 · MIDI"); }},
        {"name from file target", "AudioCue",
         [](W&) -> W::Fields {
             return {{"fileTarget", plist_new_string("audio/Intro.wav")}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             // With no name given, the last part of the path, extension included, becomes the
             // title of both the pad and the step.
             EXPECT_EQ(pad.title, "Intro.wav");
             EXPECT_EQ(step.title, "Intro.wav");
             ASSERT_TRUE(pad.filePath) << "a missing file keeps its place, so the show counts it missing";
             // The relative target is resolved against the workspace's folder. Only the end is
             // compared, because the part above it depends on where the rig writes.
             EXPECT_TRUE(pad.filePath->ends_with("/Workspace/audio/Intro.wav")) << *pad.filePath;
         }},
        {"microphone", "MicCue", [](W&) -> W::Fields { return {}; },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_EQ(pad.title, "Mic");
             // A microphone cue has no pad kind of its own and is treated as sound.
             EXPECT_EQ(pad.kind, ButtonKind::sound);
         }},
        {"video", "VideoCue", [](W&) -> W::Fields { return {}; },
         [](const SoundButton& pad, const StackStep&) {
             EXPECT_EQ(pad.kind, ButtonKind::video);
             // No surface is named in the cue, so these are the values a video pad gets by
             // default.
             EXPECT_EQ(pad.videoSurface, "Main Display");
             EXPECT_EQ(pad.videoFullscreen, true);
             EXPECT_EQ(pad.subtitle, "Video");
         }},
        {"light with command", "LightCue",
         [](W& w) -> W::Fields {
             return {{"notes", w.str("wash")}, {"lightCommand", w.str("front = 50")}};
         },
         [](const SoundButton& pad, const StackStep& step) {
             EXPECT_EQ(pad.kind, ButtonKind::light);
             // The command is appended to the notes with a dot between them; the next case checks
             // that no dangling separator is left when there is no command.
             EXPECT_EQ(step.notes, "wash · front = 50");
             EXPECT_EQ(pad.videoSurface, std::nullopt);
         }},
        {"light without command", "LightCue",
         [](W& w) -> W::Fields {
             return {{"notes", w.str("wash")}};
         },
         [](const SoundButton&, const StackStep& step) { EXPECT_EQ(step.notes, "wash"); }},
    };
}

TEST(QLabCues, EachCueMapsToItsPadAndStep) {
    test::QLabRig rig;
    const auto all = cases();
    // All cases must fit one page of 48 pads, because the checks index into the first page. The
    // table has 36, so 12 more fit before this has to change.
    ASSERT_LE(all.size(), 48u); // one page
    W w;
    std::vector<W::Ref> cues;
    // Each row builds its fields with the shared writer just before its cue is added, so
    // references made inside a row are valid in the final archive.
    for (const auto& c : all)
        cues.push_back(w.cue(c.className, c.fields(w)));
    const auto path =
        rig.write("Cues.qlab5", w.write(w.workspace("Cues", {w.group("Main", cues)}), test::PlistForm::binary));
    const auto result = rig.imported(path);
    ASSERT_EQ(result.show.groups.front().pages.size(), 1u);
    const auto& page = result.show.groups.front().pages.front();
    ASSERT_TRUE(result.show.stacks && result.show.stacks->size() == 1u);
    const auto& steps = result.show.stacks->front().steps;
    // Stops here if a cue was skipped or doubled; otherwise the index would pair cases with the
    // wrong steps, or read past the end.
    ASSERT_EQ(steps.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].label);
        // The step points to its pad by id, so this checks the link itself and not just that both
        // lists have the same order.
        EXPECT_EQ(steps[i].buttonId, page.buttons[i].id);
        // An ASSERT that fails inside a check returns from that lambda only, so the remaining
        // cases still run.
        all[i].check(page.buttons[i], steps[i]);
    }
}

TEST(QLabCues, ListsAreFoundByTheirShape) {
    // Root group holding two groups; a list mixing an audio cue with a group stays one list; cues that
    // cannot play are skipped, groups never are.
    test::QLabRig rig;
    W w;
    // "Inner" is a group within a list, not a list of its own. Its ScriptCue is to be skipped and
    // its audio cue kept.
    const auto fx = w.group("Sound FX", {w.audioCue("Boom", "boom.wav"), w.cue("NetworkCue", {}),
                                         w.group("Inner", {w.cue("ScriptCue", {}), w.audioCue("Crash", "c.wav")})});
    const auto main = w.group("Main", {w.audioCue("Intro", "intro.wav"), w.cue("OSCCue", {})});
    // Here "cueLists" names a single group rather than an array. As it holds groups only, its
    // children become the lists and the root's own name appears nowhere in the result.
    const auto root =
        w.object("GroupCue", {{"name", w.str("Cue Lists — ROOT GROUP")}, {"cues", W::uid(w.array({main, fx}))}});
    const auto ws = w.object("Workspace", {{"workspaceName", w.str("Shape")}, {"cueLists", W::uid(root)}});
    const auto result = rig.imported(rig.write("Shape.qlab4", w.write(ws, test::PlistForm::xml)));
    // The lists come out in the order of the root's array, Main before Sound FX, not in the order
    // in which the objects were written.
    EXPECT_EQ(result.cueListNames, (std::vector<std::string>{"Main", "Sound FX"}));
    ASSERT_TRUE(result.show.stacks);
    ASSERT_EQ(result.show.stacks->size(), 2u);
    std::vector<std::string> fxTitles;
    // Index 1 is "Sound FX". The cues of the inner group are expected in line after "Boom", and
    // the group itself adds no step.
    for (const auto& s : (*result.show.stacks)[1].steps)
        fxTitles.push_back(s.title);
    EXPECT_EQ(fxTitles, (std::vector<std::string>{"Boom", "Crash"}));
    // Skipped are NetworkCue, ScriptCue and OSCCue, wherever they are nested; the group "Inner" is
    // not counted. The three audio cues are Boom, Crash and Intro.
    EXPECT_EQ(result.skippedCueCount, 3);
    EXPECT_EQ(result.audioCueCount, 3);
}

} // namespace
