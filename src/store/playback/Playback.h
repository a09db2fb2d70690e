#pragma once
// Playback: firing and what follows from it. The one fire operation every route that turns a pad into
// output ends in, stop-all and its relatives, the page playlist, pad selection and the primary action, the
// show keyboard, the status tick and which pads sound, prefetch, and the editors' preview. Its parts, each
// with its own fields, operations and signals: modes() (TransportModes: the mode pills, transport settings,
// fades, duck, quantize, master), midiLearn() (MidiLearn: MIDI input, learn, banner, flashes, commands),
// nowPlaying() (NowPlaying: readouts, totals, waveforms) and boardMove() (BoardMoveMode: the picked-up pad
// and its relocation, by pad id).
//
// Files (all in playback/): Playback.cpp (construction), PadFiring.cpp, PadPreview.cpp, StopAll.cpp,
// Playlist.cpp, PadSelection.cpp, ShowKeyboard.cpp, PlaybackFields.cpp (plain setters),
// PlaybackPublications.cpp (voices, tick), PlaybackPrefetch.cpp.
// On the border: selectedButtonId (the board selection) is here with the primary action that moves it;
// the stack step hotkey is here with the show keyboard.
// The cue stacks are built on playback: it reads them (StackFacts) but never calls them; what they do
// in answer to a stop, a stack's fire or a key follows its signals. The groups below read it the same way
// (PlaybackFacts), and what they move here (the selection, the playlist, the prefetch, the hero's waveform,
// the tick) reaches it through the links.
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "model/WaveformPeaks.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StoreGroup.h"
#include "store/core/StoreTypes.h"
#include "store/playback/BoardMoveMode.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/NowPlaying.h"
#include "store/playback/ShowKeyEvent.h"
#include "store/playback/TransportModes.h"

namespace qv {

class CommandPath;
class ShowDocument;
class ShellState;
class StatusLine;
class ViewPrefs;
class StackFacts;
class ShowEditing;
class AudioPatch;

/// How a pad editor's Play writes its copy of the pad into the show before it sounds.
struct PadPreviewWrite {
    /// What the show keeps when it is not what is heard (the Cue Editor's A/B comparison listens to a
    /// flat side B); the heard pad when not given.
    std::optional<SoundButton> stored;
    /// The pad's sounding voices take the stored effects and the hero's waveform follows (the studio's
    /// live edits).
    bool pushLive = false;
};

class Playback final : public StoreGroup, public PlaybackFacts {
    Q_OBJECT

public:
    Playback(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view,
             const StackFacts& stacks, ShowEditing& editing, AudioPatch& patch);
    ~Playback() override;

    /// How pads play: the mode pills, the transport settings, fades, duck, quantize and the master.
    TransportModes& modes() { return *modes_; }
    const TransportModes& modes() const { return *modes_; }
    /// MIDI input, learn, its banner and flashes, and the MIDI commands.
    MidiLearn& midiLearn() { return *midiLearn_; }
    const MidiLearn& midiLearn() const { return *midiLearn_; }
    /// The readouts of what sounds: titles, times, totals and waveforms.
    NowPlaying& nowPlaying() { return *nowPlaying_; }
    const NowPlaying& nowPlaying() const { return *nowPlaying_; }
    /// The board's pad move mode.
    BoardMoveMode& boardMove() { return *boardMove_; }
    const BoardMoveMode& boardMove() const { return *boardMove_; }

    // ---- Search and selection (PlaybackFields.cpp)
    const std::optional<Uuid>& selectedButtonId() const override { return selectedButtonId_; }
    void setSelectedButtonId(std::optional<Uuid> id);

    // ---- Status (PlaybackPublications.cpp)
    /// Moves while audio plays or a stack runs; views refresh elapsed-time readouts from it.
    const Date& tick() const { return tick_; }
    void setTick(Date at) { assign(tick_, at, &Playback::tickChanged); }
    /// Pads that have a voice in the engine.
    const std::set<Uuid>& audiblyPlayingButtonIds() const { return audiblyPlayingButtonIds_; }
    /// Pads whose last fire was given up because their file's disk did not answer, until one sounds.
    const std::set<Uuid>& firesGivenUp() const { return firesGivenUp_; }

    // ---- Clipboards and playlist (PlaybackFields.cpp)
    int playlistIndex() const { return playlistIndex_; }
    void setPlaylistIndex(int index);
    bool playlistActive() const { return playlistActive_; }
    void setPlaylistActive(bool active);

    // ---- Prefetch (PlaybackPrefetch.cpp)
    /// Loads the current page's audio into the engine's cache, then the rest of the show's that no
    /// prefetch has asked for before.
    void prefetchCurrentPage();

    // ---- Pad firing (playback/PadFiring.cpp): every route that turns a pad into output ends here.
    /// Fires the pad: a MIDI note, a video cue or a voice by its kind; a sounding pad takes its second-
    /// press action. `onComplete` (cue stacks only) runs once on the main thread when the pad has
    /// finished: at once for MIDI, light and file-less video cues, after a video clip's length, or when a
    /// sound voice reaches its end; never for a voice stopped earlier.
    void fire(const SoundButton& button, bool fromStack = false, std::function<void()> onComplete = {});
    /// What a fire of `button` says instead of playing when it cannot sound now (the sound server is
    /// lost), naming it `title`; nothing when it can. Pads whose fire starts no voice are never refused.
    std::optional<std::string> fireRefusal(const SoundButton& button, const std::string& title) const;
    /// A pad editor's Play (the Cue Editor, the Waveform Studio): the pad is written into the show with
    /// its coalesced "Edit pad" undo step, every voice stops at once first with `solo`, then `pad` fires.
    void previewPad(const SoundButton& pad, bool solo, const PadPreviewWrite& write = {});
    /// Given when the store is built (AppStoreOptions::services; plain stand-ins for those not given).
    const PlaybackServices& playbackServices() const { return playbackServices_; }

    // ---- Stop-all and playlists (playback/StopAll.cpp, playback/Playlist.cpp)
    /// Stops every video and voice (fading over the default fade-out time when `fade`) and ends the
    /// playlist, the pause and the running state. Pending cue-stack work is not cancelled here: operator
    /// stops go through AppStore::perform, which cancels it first.
    void stopAllSounds(bool fade);
    /// Every voice of both engines stops at once and the pause ends; video and the stacks' pending work
    /// go on (the cue editor's Stop and its solo preview).
    void hardStopVoices();
    /// Switches the analyser behind LiveSound::spectrum (the EQ editors).
    void setAnalyserOn(bool on);
    /// Plays the next (or, with "Shuffle", a random) playable pad of the current page.
    void playlistSkip();
    void startPlaylistFromSelection();
    /// "Reset Page": every voice stops at once, the pause ends, the playlist starts over.
    void resetPage();
    /// The one-shot fade: the last busy voice (monitor voices after house voices) fades over `seconds`,
    /// by default the default fade-out time.
    void fadeActiveNow(std::optional<double> seconds = std::nullopt);
    /// The current page's pads a playlist plays: sound pads with a file path, in page order.
    std::vector<SoundButton> playablePads() const;

    // ---- Pad selection and primary action (playback/PadSelection.cpp)
    /// A click on a pad: selects it, and fires it with instant play on (teaches it while MIDI learn waits).
    void padPrimaryAction(const SoundButton& button);
    bool fireSelectedPad();
    /// Moves the selection through the current page's grid; false when the page has no pads.
    bool moveBoardSelection(int dx, int dy);
    /// An undo or a redo put its show and selection back: the open cue editor shows the selected pad as
    /// the show now has it, the hero's waveform and the prefetch follow.
    void followShowPutBack();

    // ---- Show keyboard (playback/ShowKeyboard.cpp)
    /// One key press of the application; true when it was used (the event goes no further).
    bool handleShowKey(const ShowKeyEvent& event);
    bool performSpaceBarAction();
    /// Plays one step's pad by the step's hotkey, outside the GO sequence.
    void handleStackStepHotkey(const StackStep& step);

    // ---- Used by the other groups, the parts and the facade
    /// Runs `work` after `delay` seconds on the store's clock unless the store is gone by then.
    void runLater(double delay, std::function<void()> work);
    void writePendingLog();
    void voicesPublished();
    void tickFired();
    // ---- What the engine tells playback: direct links the store makes once (installLinks)
    /// The links' context.
    QObject& engineLinks() { return *playbackLinks_; }
    /// The engine's voice list changed: every voice that ended sends its pad's Note Off when due.
    void voicesChangedForNotes();
    /// The engine's note on the last fire changed.
    void lastFireNoteChanged() { lastFireNoteTouched_ = true; }
    /// The sound server went or came back: said in the status line (and so in the dock).
    void soundServerChanged();
    /// Hard-stops every voice of the pad (of every pad without one), house voices first.
    void hardStopPad(const std::optional<Uuid>& padId);

signals:
    void selectedButtonIdChanged();
    void tickChanged();
    void audiblyPlayingButtonIdsChanged();
    void firesGivenUpChanged();
    void playlistIndexChanged();
    void playlistActiveChanged();
    // What the cue stacks answer (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// Stop-all has stopped the voices: no stack runs any longer.
    void stoppedAll();
    /// A stack step fired `pad`: the stacks-to-board spill mirrors it.
    void stackPadFired(const qv::SoundButton& pad);
    /// N in the stacks workspace: the selected step's cue number is edited.
    void cueNumberEditAsked();
    /// A step's hotkey that fades the others is about to fire its pad.
    void stepHotkeyFadesOthers();

private:
    // ---- What the groups below read (PlaybackFacts): the transport values of modes()
    bool multiPlay() const override { return modes_->multiPlay(); }
    PadSecondPressAction padSecondPress() const override { return modes_->padSecondPress(); }
    bool folderDropSpill() const override { return modes_->folderDropSpill(); }
    bool fixMonoOnImport() const override { return modes_->fixMonoOnImport(); }

    EngineFiring& firing_;
    EngineCache& cache_;
    EngineReadouts& readouts_;
    EngineRouting& routing_;
    engine::EngineClock& clock_;
    CommandPath& commands_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    ViewPrefs& view_;
    const StackFacts& stacks_;
    ShowEditing& editing_;
    AudioPatch& patch_;

    // ---- Firing (playback/PadFiring.cpp)
    void fireWithoutFile(const SoundButton& button, const std::function<void()>& onComplete);
    void fireVideo(const SoundButton& button, bool fromStack, std::function<void()> onComplete);
    /// The video GO once its file is known to be a regular one.
    void startVideo(const SoundButton& button, bool fromStack, std::function<void()> onComplete);
    void fireSound(const SoundButton& button, bool fromStack, std::function<void()> onComplete);
    /// Sends the pad's out note when its binding asks for it, with the Note Off 0.12 s later when
    /// `noteOffLater`; false when nothing was sent.
    bool sendPadNote(const SoundButton& button, bool noteOffLater);
    void soundEnded(bool fromStack, std::uint64_t playlistGeneration, const std::function<void()>& onComplete);
    /// True until the pad's voice, once started (a file read may come first), has ended: how long a status
    /// message about it holds.
    std::function<bool()> whilePadSounds(const Uuid& padId);
    /// True while the pad stays the selected one.
    std::function<bool()> whileSelected(const Uuid& padId);
    void scheduleLogPlay(const SoundButton& button);

    // ---- Search and selection
    std::optional<Uuid> selectedButtonId_;

    // ---- Status
    Date tick_;
    std::set<Uuid> audiblyPlayingButtonIds_;

    // ---- Clipboards and playlist
    int playlistIndex_ = 0;
    bool playlistActive_ = false;

    // ---- Playback and cue stacks (playback/, stacks/)
    const PlaybackServices& playbackServices_;
    std::unique_ptr<TransportModes> modes_;
    std::unique_ptr<MidiLearn> midiLearn_;
    std::unique_ptr<NowPlaying> nowPlaying_;
    std::unique_ptr<BoardMoveMode> boardMove_;
    /// Context of the direct engine links: it goes before the engine does, and the links with it.
    std::unique_ptr<QObject> playbackLinks_ = std::make_unique<QObject>();
    /// Bumped by every stop-all: a board voice ending after it does not advance the playlist.
    std::uint64_t playlistGeneration_ = 0;
    /// One-shot work on the store's clock (Note Offs, video completions, pill flashes, arm timers),
    /// each dropping its own handle when it runs; dropped with the store, so none runs after it.
    std::map<std::uint64_t, engine::WorkItemPtr> laterWork_;
    std::uint64_t laterSequence_ = 0;
    /// Play-log entries waiting to be written into the show together (scheduleLogPlay), and when the last
    /// write was (the store clock's uptime).
    std::vector<PlayLogEntry> pendingLog_;
    std::optional<double> lastLogWrite_;
    engine::WorkItemPtr logWrite_;
    /// The voices last published ((slot id, voice) → pad id), to see which ended.
    std::map<std::pair<Uuid, std::uint64_t>, Uuid> soundingVoices_;
    /// Pads whose fire waits for its file to be read (pad id → the "Playing" text to say once it sounds).
    std::map<Uuid, std::string> firesReading_;
    std::set<Uuid> firesGivenUp_;
    bool lastFireNoteTouched_ = false;
};

} // namespace qv
