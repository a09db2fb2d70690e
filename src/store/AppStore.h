#pragma once
// AppStore: the application's one state object, a thin facade over the store's state groups. It builds
// the engine and the groups, runs the start-up sequence and links the engine and the application; the
// show and every piece of interface state live in the groups, each a QObject with its own fields,
// operations and change signals (`<field>Changed`, emitted after the field took a new value). Views
// read a group and change the show only through its operations.
//
// The groups stand in floors, the document at the bottom and the files near the top (the order, with each
// folder's place, is at the top of AppStore.cpp): a group references only groups on its floor or below, and
// what it drives above is a signal the links answer (AppStoreLinks.cpp). The build refuses an include that
// climbs.
//
// Words the code uses:
//   Quorvale        a numbered cue stack of steps (model/Quorvale.h); CueStacks runs them.
//   MiniDaw*        the Audio Editor, the multitrack clip editor: its session, tracks and clips stored in
//                   the show (model/audio_editor/), its preview (store/core/MiniDawPreview.h), its engine and
//                   bounce (engine/minidaw/) and its window (audio_editor/).
//   AEM             the Audio Effect Manager, the Cue Editor sheet of a pad's effects (editors/cue/; shown
//                   while ShellState's sheet showAEM is).
//   DSM             the downstage monitor: the stage screen facing the performers (stage message, cue light,
//                   clocks; stage/dsm/, model/stage/), and the output bus of that name.
//   house, monitor  the two audio engines: house (broadcast) on the primary output device, whose channels
//                   every bus but the monitor's is patched to; monitor on the monitor device, for cues on
//                   the monitor bus (and cues on the automatic bus while monitor mode is on).
//
// The map: which group holds what (each group's header says more).
//   document()  ShowDocument  store/document/ShowDocument.h  the show, its file, dirty mark and title, the
//                             Audio Editor session, the document history (undo, redo), show options
//   files()     ShowFiles     store/files/ShowFiles.h        open, save, new show, project sheet and media,
//                             previous session, working draft and recovery, start-up healing and notice,
//                             the stock pack, demo factory and default show
//   playback()  Playback      store/playback/Playback.h      the one fire operation, stop-all, playlist, pad
//                             selection, the show keyboard, prefetch, the editors' preview; and its parts
//                             (store/playback/): modes() TransportModes (mode pills keyed by ModePillID,
//                             fades, duck, quantize, master volume), midiLearn() MidiLearn (MIDI input,
//                             learn, banner, flashes), nowPlaying() NowPlaying (readouts, totals, waveforms),
//                             boardMove() BoardMoveMode (the picked-up pad, move, swap or replace; the pad
//                             grid finds the tile under the pointer, board/grid/PadMoveTargets.h)
//   stacks()    CueStacks     store/stacks/CueStacks.h       cue stacks: GO and sequencing, standby and
//                             playhead, stack and step editing, numbering, stack move mode, stacks-to-board
//   shell()     ShellState    store/shell/ShellState.h       status line, sheets shown, the settings pane,
//                             board search
//   view()      ViewPrefs     store/view/ViewPrefs.h         workspace mode, chrome, rails and heights, pad
//                             look, stacks list columns, saved layouts
//   editing()   ShowEditing   store/edits/ShowEditing.h      clipboards, pad writes, boards, pages and grid,
//                             theme, Audio Editor session operations, rendered audio import
//   media()     MediaOps      store/media/MediaOps.h         file assignment and relinking, folder import and
//                             spill, library sync
//   clocks()    Clocks        store/clocks/Clocks.h          game and shot clocks, hero clocks, sport profile,
//                             stage display texts, stage window refresh
//   patch()     AudioPatch    store/patch/AudioPatch.h       the audio I/O patch: live or draft, apply,
//                             devices, cells, buses, presets, health
//
// The command path: an operator command (a dock button, a menu item, a key of the show keyboard, a mode
// pill, the GO strip; later MIDI, the LAN host and Bluetooth) is one ShowCommand value
// (store/command/ShowCommand.h) handed to perform(), which runs it through the owning groups: firing ends
// in Playback::fire, GO and standby in CueStacks::stackGo and moveStackPlayhead; every stop cancels the
// stacks' pending work before Playback::stopAllSounds. Keys reach it through Playback::handleShowKey.
//
// Views are given the groups they read and ViewServices (store/core/ViewServices.h: perform, live, the
// clock, the prompter), never the facade; only the application, the shell's root and the workspaces that
// build views hold the AppStore.
//
// Views never reach the engine: they read the sound as it plays (meters, playheads, voices, devices,
// waveform peaks) through live() (store/core/LiveSound.h) and change it only through store operations;
// a build check refuses an engine include in a view library (cmake/CheckViewSources.cmake).
//
// Each group is built on the store's GroupBasics (store/core/GroupBasics.h: settings, status line, prompter,
// clock, the engine's faces, services, command path) and handed the groups below it that it works with
// (AppStore.cpp is the one place that wires them; AppStoreLinks.cpp links their signals); a write to another
// group's state goes through that group's setter, so its change signal fires. Groups write the status line
// through StatusLine (store/core/StatusLine.h) and hand commands they decide on to the command path
// (CommandPath).
//
// Threads: every group is a QObject of the main thread; every field is read and written there. Work from
// other threads (engine publications, draft writes, background analysis) reaches it through queued calls.
//
// Time: timers and deferred work run on the engine's EngineClock (Qt timers in the application, a manual
// clock in tests), so autosave, recovery and tick timers are tested without sleeping.
//
// Files: AppStore.cpp (construction, the start-up sequence, the start show), AppStoreLinks.cpp (engine
// subscriptions, tick timer, deferred start, application life cycle), AppStoreCommands.cpp (the command
// path); each group's operations stay in the files named in its header.
#include <QObject>

#include <functional>
#include <memory>

#include "store/command/CommandPath.h"
#include "store/core/EngineFwd.h"
#include "store/core/ViewServices.h"

namespace qv {

struct AppStoreOptions;
struct ShowCommand;
enum class InputRoute;
enum class ShowInput;
class StorePrompter;
class LiveSound;
class MiniDawPreview;
class ShowDocument;
class ShowFiles;
class Playback;
class CueStacks;
class ShellState;
class ViewPrefs;
class ShowEditing;
class MediaOps;
class Clocks;
class AudioPatch;
class Settings;
namespace recorder {
class RecorderService;
}

class AppStore final : public QObject, public ViewServices, public CommandPath {
    Q_OBJECT
    Q_MOC_INCLUDE("store/command/ShowCommand.h")

public:
    static constexpr double kTickInterval = 0.25;
    static constexpr double kDeferredStartDelay = 0.15;

    explicit AppStore(AppStoreOptions options, QObject* parent = nullptr);
    ~AppStore() override;

    // ---- The state groups
    ShowDocument& document();
    const ShowDocument& document() const;
    ShowFiles& files();
    const ShowFiles& files() const;
    Playback& playback();
    const Playback& playback() const;
    CueStacks& stacks();
    const CueStacks& stacks() const;
    ShellState& shell();
    const ShellState& shell() const;
    ViewPrefs& view();
    const ViewPrefs& view() const;
    ShowEditing& editing();
    const ShowEditing& editing() const;
    MediaOps& media();
    const MediaOps& media() const;
    Clocks& clocks();
    const Clocks& clocks() const;
    AudioPatch& patch();
    const AudioPatch& patch() const;

    // ---- The command path (AppStoreCommands.cpp)
    /// Runs one operator command through the groups that own it, then emits commandPerformed.
    void perform(const ShowCommand& command) override;
    void press(const ShowCommand& command) override;
    /// An input of a route (command/ShowInput.h): the route's rule (the stacks workspace first, where
    /// it brings it forward), then perform. False when the input does nothing in the workspace in front.
    bool performInput(InputRoute route, ShowInput input) override;
    void performInput(InputRoute route, const ShowCommand& command) override;

    // ---- Services
    AudioEngine& engine() const { return *engine_; }
    /// What views read of the sound as it plays (meters, playheads, voices, devices); views never reach
    /// the engine itself.
    const LiveSound& live() const override { return *live_; }
    engine::EngineClock& clock() const;
    /// The clock's monotonic seconds (presses and clicks are timed on it).
    double uptime() const override;
    /// Runs `work` every `interval` seconds on the store's clock until the handle is dropped (the
    /// interface's frame timer).
    engine::WorkItemPtr every(double interval, std::function<void()> work) override;
    engine::WorkItemPtr after(double delay, std::function<void()> work) override;
    StorePrompter& prompter() const override { return *prompter_; }
    /// The settings the store was built with (AppStoreOptions::settings).
    Settings& settings() const { return settings_; }
    /// A preview player for one open Audio Editor, on the house hardware and output device.
    std::unique_ptr<MiniDawPreview> makeMiniDawPreview(QObject* parent = nullptr) const;
    /// Makes the recorder of each opening of the recorder's window, on the store's capture hardware.
    recorder::RecorderService& recorder() const { return *recorder_; }

    // ---- Application life cycle (AppStoreLinks.cpp)
    /// The application is terminating: the final draft and the "quit" snapshot (of a show changed since the
    /// last one) are written before this returns, or given up after ShowFiles::kQuitWriteBound.
    void applicationWillTerminate();
    /// The application went to the background: the draft is flushed.
    void applicationDidResignActive();
    /// Delivers the calls queued for the store and its groups now, group by group (waits for background
    /// work in tests and at quit).
    void deliverPostedEvents();

signals:
    /// After perform ran `command` (for MIDI feedback and tests).
    void commandPerformed(const qv::ShowCommand& command);

private:
    /// Every stop: pending cue-stack work first, then the voices.
    void stopShow(bool fade);
    void chooseStartShow();
    /// The groups' signals that other groups answer, linked before anything runs.
    void linkGroups();
    void installLinks();
    void deferredStart();

    // Services
    Settings& settings_;
    std::shared_ptr<StorePrompter> prompter_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<LiveSound> live_;
    std::unique_ptr<recorder::RecorderService> recorder_;
    // The groups, after the engine: they go before it does (their timers and engine links with them). The
    // files group goes last, so the draft writes asked for are finished after everything else stopped.
    // Built in AppStore.cpp, in construction order.
    struct Groups;
    std::unique_ptr<Groups> groups_;
    int stockRefreshToken_ = 0;
    engine::WorkItemPtr tickTimer_;
    engine::WorkItemPtr deferredStartWork_;
    QObject* application_ = nullptr;
    bool terminated_ = false;
};

} // namespace qv
