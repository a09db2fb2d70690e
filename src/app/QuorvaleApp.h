#pragma once
// The application scene: the one store of the process (on the real audio hardware), the main show
// window (the shell's ShellRoot, given the pieces other folders build) with the menu bar, the settings
// window, the Audio Patch window when the pieces hold one (the store's desktop service closes it), the
// answers to activation and quit, the termination signals, and the board proof when the command line
// asks for it.
//
// Every way of asking the program to quit (the Quit command, closing the main window, the desktop
// session ending with room for a question) goes through requestQuit, which asks the store; SIGTERM and
// SIGINT end it without a question. Either way the event loop ends and the store, on the application's
// aboutToQuit, flushes the working draft and writes the "quit" recovery snapshot.
//
// Threads: main thread.
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/proof/ProofOptions.h"
#include "control/hosts/RemoteControlService.h"
#include "model/SoundButton.h"
#include "shell/AppServices.h"
#include "shell/ShellParts.h"
#include "store/core/StorePrompter.h"
#include "store/files/QLabImport.h"

namespace qv {
class AppStore;
struct FeedRelease;
class MidiBackend;
class MidiService;
class Settings;
class ShellRoot;
class UpdateManager;
class Updater;
namespace library {
class MediaLibraryService;
}
namespace audiohw {
class AudioHardware;
}
} // namespace qv

namespace qv::app {

class BoardProof;
class QtStorePrompter;
class TerminationSignals;

/// What a run is built from; the defaults are the real program's.
struct SceneOptions {
    /// The process's arguments (program path first).
    std::vector<std::string> arguments;
    /// The audio hardware; the backend QUORVALES_AUDIO_BACKEND names when not given.
    std::shared_ptr<audiohw::AudioHardware> hardware;
    /// The MIDI service's backend; the one QUORVALES_MIDI_BACKEND names when not given.
    std::shared_ptr<MidiBackend> midiBackend;
    /// What the LAN control host is built on (keyring, advertising, Bluetooth); the desktop's when not
    /// given. Its settings are the run's.
    RemoteControlOptions remote;
    /// The store's prompter; Qt's dialogs when not given.
    std::shared_ptr<StorePrompter> prompter;
    /// The pieces of the main window other folders build; those not given show as placeholders.
    ShellParts parts;
    /// Adds the pieces that need the run's services (the settings hub's panes), once the application has
    /// made them and before the windows are built.
    std::function<void(ShellParts& parts, const AppServices& services)> serviceParts;
    /// The update backend, given the presenter of a newer release it finds; the build's feed (or, when the
    /// build names none, a backend whose checks fail) when not given.
    std::function<std::unique_ptr<Updater>(Settings& settings, std::function<void(const FeedRelease&)> present)>
        updater;
    /// The QLab workspace importer the store runs on a worker thread; none: File › Import QLab Show… stays
    /// disabled.
    QLabImporter::ImportFunction qlabImporter;
    /// Each clears what an earlier run cut short left behind (partial copies of its caches): run once at
    /// start, once the folders are set, on a thread that neither the start nor quitting waits for.
    std::vector<std::function<void()>> leftoverSweeps;
    /// The board's pad tile, drawn for the board proof's single-tile picture; none: no such picture.
    std::function<std::unique_ptr<QWidget>(AppStore&, const SoundButton&, QSize)> padTile;
    /// Install the SIGTERM and SIGINT handlers (the program does; tests need not).
    bool catchTerminationSignals = true;
    /// Use the desktop's folders and the settings file under the user's configuration folder (the
    /// program does; tests set up folders and settings of their own first).
    bool standardFolders = true;
    /// Ends the event loop with a status (tests record it instead: an ended loop ends every later one).
    std::function<void(int status)> endEventLoop = [](int status) { QCoreApplication::exit(status); };
};

class QuorvaleApp final : public QObject {
    Q_OBJECT

public:
    /// The exit status of a board proof that could not write its files.
    static constexpr int kCannotWriteStatus = 2;
    /// How long the program's process may take to end once quitting is decided (after the save question),
    /// whatever the disks do: the last writes are bounded well inside it.
    static constexpr std::chrono::milliseconds kQuitDeadline{1900};

    explicit QuorvaleApp(SceneOptions options, QObject* parent = nullptr);
    ~QuorvaleApp() override;

    /// Sets up the application (names, folders, settings), builds the store and the windows and shows
    /// the main window. False when the run cannot go on (an unwritable board proof that was to quit):
    /// `exitStatus()` then says with what.
    bool start();
    /// start(), then the event loop; the process's exit status.
    int run();

    AppStore& store() { return *store_; }
    /// The run's one MIDI service (made by start() and handed to the store).
    MidiService& midi() { return *midi_; }
    /// The run's one media library (made by start() and handed to the store).
    library::MediaLibraryService& library() { return *library_; }
    /// The run's one LAN control host (made by start(), with the store's handler installed).
    RemoteControlService& remote() { return *remote_; }
    /// The run's one update manager (made by start()).
    UpdateManager& updates() { return *updates_; }
    ShellRoot& mainWindow() { return *window_; }
    /// The settings scene: a window of its own, hidden until opened.
    QWidget& settingsWindow() { return *settings_; }
    AppDelegate& delegate() { return delegate_; }
    BoardProof* proof() { return proof_; }
    int exitStatus() const { return exitStatus_; }

    /// The one quit path: asks the delegate (which asks the store); true when the event loop is ending.
    bool requestQuit(int status = 0);
    /// The session is ending or a termination signal came: no question, the loop ends with status 0.
    void terminate();
    /// Commits what the stage windows still hold unsaved, before the show is flushed or saved.
    void settlePendingEdits();
    /// Arms the quit deadline (the program's own process only).
    void endProcessSoon();

    /// A window restored too small takes the default size, centred; every window keeps the minimum size.
    /// Both, and the window's frame, stay within the available area of the screen it is on.
    static void guardWindowSize(QWidget& window);
    /// The same within `area` (a screen's available area; empty: no screen).
    static void guardWindowSize(QWidget& window, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startRemoteControl();
    void buildWindows();
    void mainWindowShown();
    /// guardWindowSize() again once the window manager's frame round the main window is known or changes:
    /// before the window is first mapped its title bar and borders are not known, so the first guard
    /// counts none.
    void guardAgainstNewDecorations();
    void watchSoundServer();
    /// Tells the operator about a newer release the update feed announced.
    void presentRelease(const FeedRelease& release);
    std::optional<std::filesystem::path> documentArgument() const;

    SceneOptions options_;
    std::optional<ProofOptions> proofOptions_;
    std::shared_ptr<QtStorePrompter> qtPrompter_;
    std::unique_ptr<UpdateManager> updates_;
    std::shared_ptr<MidiService> midi_;
    std::shared_ptr<library::MediaLibraryService> library_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<RemoteControlService> remote_;
    std::unique_ptr<ShellRoot> window_;
    std::unique_ptr<QWidget> settings_;
    BoardProof* proof_ = nullptr;
    TerminationSignals* signals_ = nullptr;
    AppDelegate delegate_;
    bool quitting_ = false;
    bool announcedReady_ = false;
    /// The frame round the main window when it was last guarded.
    QSize guardedDecorations_;
    int exitStatus_ = 0;
};

} // namespace qv::app
