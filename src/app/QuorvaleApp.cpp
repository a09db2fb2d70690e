#include "app/QuorvaleApp.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <future>

#include "app/QtStorePrompter.h"
#include "app/SettingsWindow.h"
#include "app/StatusDockStandIn.h"
#include "app/TerminationSignals.h"
#include "app/proof/BoardProof.h"
#include "control/hosts/RemoteControlService.h"
#include "control/midi/MidiService.h"
#include "control/updates/FeedUpdater.h"
#include "control/updates/UpdateManager.h"
#include "control/updates/UpdatePrompter.h"
#include "engine/AudioEngine.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "library/MediaLibraryService.h"
#include "platform/audio_hw/AudioHardware.h"
#include "platform/core/AbandonedWork.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/PartialFileLedger.h"
#include "platform/core/StalePartialFiles.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/JsonFileSettingsStore.h"
#include "platform/settings/Settings.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/frame/AppWindowPlacement.h"
#include "shell/menus/MenuBar.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/AudioPatchWindowHost.h"
#include "shell/top/StageOutputs.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/AppStore.h"
#include "store/AppStoreOptions.h"
#include "store/core/LiveSound.h"
#include "store/core/PlaybackServices.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/recorder/RecorderService.h"
#include "store/remote/RemoteHandler.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::app {

namespace {

constexpr QSize kSmallestKeptWindow{1100, 720};

// The options of the board proof, each with the value that follows it.
bool takesValue(const std::string& arg) {
    return arg == "--snapshot" || arg == "--report" || arg == "--snapshot-surface";
}

// The update checks ask through the store's prompter, so their alert looks and is scripted like every other.
class StoreUpdatePrompter final : public UpdatePrompter {
public:
    explicit StoreUpdatePrompter(StorePrompter& prompter) : prompter_(prompter) {}

    int alert(const UpdateAlert& a) override {
        StoreAlert asked{.title = a.title, .message = a.message, .buttons = a.buttons};
        switch (a.style) {
        case UpdateAlert::Style::informational: asked.style = StoreAlert::Style::informational; break;
        case UpdateAlert::Style::warning: asked.style = StoreAlert::Style::warning; break;
        case UpdateAlert::Style::critical: asked.style = StoreAlert::Style::critical; break;
        }
        return prompter_.alert(asked);
    }

private:
    StorePrompter& prompter_;
};

// What the patch window edits of the store.
PatchViewContext patchGroups(AppStore& store) {
    return {store.patch(), store.document(), store.shell(), store.playback(), store.live()};
}

} // namespace

QuorvaleApp::QuorvaleApp(SceneOptions options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

namespace {
void removeAbandonedTemporaries() {
    // The half-written files of work the quit abandoned (a copy, a bounce) go with it. A disk that does
    // not answer is not waited for: the next start sweeps what is left there.
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> removed = done->get_future();
    offMainThread([done] { done->set_value(removeHeldTemporaries()); });
    if (removed.wait_for(std::chrono::milliseconds(500)) != std::future_status::ready)
        std::fprintf(stderr,
                     "Quorvales: a disk did not answer; half-written files on it are removed at the next start\n");
}

void keepPartialFileLedger() {
    // From the start of the run on: wherever it makes a temporary file, the next start sweeps what a kill
    // leaves there. Then what the runs before left. Off the main thread, as the data folder may be a share.
    offMainThread([ledgers = QuorvalePaths::appSupportPath({"PartialFiles"})] {
        PartialFileLedger::keepProcessLedgerIn(ledgers);
        PartialFileLedger::sweepEnded(ledgers);
    });
}
} // namespace

QuorvaleApp::~QuorvaleApp() {
    // The windows go before the store they read.
    if (window_) window_->removeEventFilter(this);
    settings_.reset();
    window_.reset();
    if (auto patch = options_.parts.window<AudioPatchWindowHost>()) patch->attach(std::nullopt);
    options_.parts.bindStore(nullptr);
    delete proof_;
    remote_.reset(); // before the store its handler serves
    store_.reset();
    midi_.reset();
    updates_.reset();
    // Everything the quit waits for has been waited for: the copies and writes still running stop instead of
    // running on into the process's end. The program's own process only: a test's scene shares its process.
    if (options_.catchTerminationSignals) abandonUnfinishedWork();
    removeAbandonedTemporaries();
}

bool QuorvaleApp::start() {
    QApplication::setApplicationName("Quorvales");
    QApplication::setApplicationDisplayName("Quorvales");
    QApplication::setOrganizationName("Quorvales");
    QApplication::setApplicationVersion(QV_VERSION);
    // The main window's close asks before quitting; no other window ends the application.
    QApplication::setQuitOnLastWindowClosed(false);

    proofOptions_ = ProofOptions::fromArguments(options_.arguments);
    if (proofOptions_) {
        if (const auto why = proofOptions_->unwritableOutput()) {
            std::fprintf(stderr, "Quorvales board proof: cannot write %s\n", why->c_str());
            if (proofOptions_->quitWhenDone) {
                exitStatus_ = kCannotWriteStatus;
                return false;
            }
            proofOptions_.reset(); // the program runs on without it
        }
    }

    // Before any slow start-up work: a signal that comes while the store is being built is answered as soon
    // as the event loop runs, instead of killing the process with the default action.
    if (options_.catchTerminationSignals) {
        signals_ = new TerminationSignals(this);
        connect(signals_, &TerminationSignals::received, this, [this] { terminate(); });
    }

    std::shared_ptr<JsonFileSettingsStore> fileSettings;
    if (options_.standardFolders) {
        // The per-user folders sit beside the legacy product's, directly under the desktop's data and
        // documents folders, so its folders can be taken over.
        QuorvalePaths::setBaseFolders(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
        keepPartialFileLedger();
        const auto configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        fileSettings =
            std::make_shared<JsonFileSettingsStore>(std::filesystem::path(configDir.toStdString()) / "settings.json");
        SettingsStore::installStandard(fileSettings);
    }
    for (const auto& sweep : options_.leftoverSweeps)
        offMainThread(sweep);
    // The recorder's folder too, which is listed only when its window opens.
    if (options_.standardFolders)
        offMainThread([folder = recorder::SystemAudioRecorder::outputFolderIn(Settings::standard())] {
            sweepTemporaries(folder);
        });

    // Over the settings just installed: the manager writes its defaults and reads the last check date.
    // The build names the update feed; without one every check fails.
    auto present = [this](const FeedRelease& release) { presentRelease(release); };
    std::unique_ptr<Updater> updater;
    if (options_.updater)
        updater = options_.updater(Settings::standard(), present);
    else
        updater = makeUpdater(Settings::standard(), QV_UPDATE_FEED_URL, QV_UPDATE_PUBLIC_KEY, QV_VERSION, present);
    updates_ = std::make_unique<UpdateManager>(Settings::standard(), std::move(updater));

    if (!options_.hardware) options_.hardware = audiohw::createAudioHardware();
    if (!options_.prompter) {
        qtPrompter_ = std::make_shared<QtStorePrompter>();
        options_.prompter = qtPrompter_;
    }
    AppStoreOptions storeOptions;
    storeOptions.settings = &Settings::standard();
    storeOptions.hardware = options_.hardware;
    storeOptions.prompter = options_.prompter;
    storeOptions.application = qApp;
    storeOptions.services.focus = ShowKeymap::focusService();
    // The store's closeAudioPatch orders out the real patch window.
    const auto patchWindow = options_.parts.window<AudioPatchWindowHost>();
    if (patchWindow) storeOptions.services.desktop = patchWindowDesktop(patchWindow, PlaybackServices::plain().desktop);
    // Without a sequencer the service logs why and the rest runs.
    midi_ = std::make_shared<MidiService>(options_.midiBackend ? options_.midiBackend : createMidiBackend());
    storeOptions.services.midi = midi_;
    library::MediaLibraryOptions libraryOptions;
    libraryOptions.duration = WaveformAnalyzer::quickDurationOfOpen;
    library_ = std::make_shared<library::MediaLibraryService>(std::move(libraryOptions));
    storeOptions.services.library = library_;
    // The stage controller is the video service: the store names its surfaces while it is being built.
    if (auto video = options_.parts.window<PlaybackVideo>()) storeOptions.services.video = video;
    storeOptions.qlabImporter = options_.qlabImporter;
    storeOptions.recorder = recorder::RecorderService::backendHardware();
    store_ = std::make_unique<AppStore>(std::move(storeOptions));
    if (patchWindow) patchWindow->attach(patchGroups(*store_));
    options_.parts.bindStore(store_.get());
    startRemoteControl();
    // The start's notices go before the status; the document's outcome comes once it is read.
    const auto sayNotices = [this, fileSettings](bool opened) {
        if (const auto& notice = store_->files().startNotice(); opened && notice)
            store_->shell().setStatusMessage(*notice + " \u00b7 " + store_->shell().statusMessage());
        if (fileSettings && fileSettings->loadNotice())
            store_->shell().setStatusMessage(*fileSettings->loadNotice() + " \u00b7 " +
                                             store_->shell().statusMessage());
    };
    if (const auto document = documentArgument())
        store_->files().queue().openDocumentAtLaunch(*document, [sayNotices] { sayNotices(true); });
    else
        sayNotices(false);
    watchSoundServer();

    buildWindows();

    connect(qApp, &QGuiApplication::applicationStateChanged, &delegate_, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) delegate_.applicationDidBecomeActive();
    });
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        // With room for a question the session may be cancelled; without, the draft is flushed and the
        // session's end runs the usual termination.
        if (session.allowsInteraction()) {
            if (!requestQuit()) session.cancel();
            session.release();
        } else {
            settlePendingEdits();
            store_->files().flushDraftNow();
        }
    });
#endif
    // Sized for the screen it opens on before it is shown: a window manager places what it is given.
    guardWindowSize(*window_);
    window_->show();
    return true;
}

void QuorvaleApp::startRemoteControl() {
    // Its construction reads the "qv.remote." settings and already starts an enabled host; requests that
    // come before the handler below are answered 503. Installing the handler and starting again routes
    // the Bluetooth side to it as well.
    remote_ = std::make_unique<RemoteControlService>(store_->settings(), options_.remote);
    AppStore& s = *store_;
    const RemoteHandler::Faces faces{
        s.document(), s.editing(), s.files(), s.playback(), s.stacks(), s.view(), EngineFiring::of(s.engine()), s};
    remote_->setHandler(RemoteHandler::guarded(faces, s, remote_->hostFacts()));
    if (remote_->enabled()) remote_->start();
}

void QuorvaleApp::buildWindows() {
    ShellParts parts = options_.parts;
    if (options_.serviceParts)
        options_.serviceParts(parts, AppServices{updates_.get(), midi_.get(), library_.get(), remote_.get()});
    if (!parts.transportDock)
        parts.transportDock = [](AppStore& store, QWidget* parent) -> QWidget* {
            return new StatusDockStandIn(store, parent);
        };
    window_ = std::make_unique<ShellRoot>(*store_, parts);
    window_->installEventFilter(this);
    if (qtPrompter_) qtPrompter_->setParentWindow(window_.get());
    // A question about the show that is replaced while it waits no longer has a subject.
    connect(&store_->files(), &ShowFiles::showReplacing, this, [] { shell::WindowQuestion::withdrawAll(); });

    shell::MenuServices services = shell::menuServices(*store_, parts);
    services.quit = [this] { requestQuit(); };
    services.checkForUpdates = [this] { updates_->checkNow(); };
    shell::fillMenuBar(window_->menuBar(), services);
    // Quit answers its keys in front of every sheet and progress dialog too.
    for (QAction* menu : window_->menuBar()->actions())
        if (menu->menu())
            if (QAction* quit = shell::findCommand(menu->menu(), QObject::tr("Quit")))
                window_->setCommandsOfEveryWindow({quit});

    const auto hub = parts.sheets.count(ShellState::Sheet::showSetup) ? parts.sheets.at(ShellState::Sheet::showSetup)
                                                                      : ShellParts::Factory{};
    settings_ = std::make_unique<SettingsWindow>(*store_, hub);

    BoardProofViews views;
    views.mainWindow = [this]() -> QMainWindow* { return window_.get(); };
    views.padTile = options_.padTile;
    if (auto patch = parts.window<AudioPatchWindowHost>())
        views.openAudioPatch = [patch](AppStore& store) {
            patch->attach(patchGroups(store));
            patch->open();
        };
    views.quit = [this](int status) { requestQuit(status); };
    proof_ = new BoardProof(proofOptions_, std::move(views));
}

int QuorvaleApp::run() {
    if (!start()) return exitStatus_;
    // A signal answered in an event loop of the start-up (a question asked before the window) ended only
    // that loop: the main loop is not entered.
    if (quitting_) return exitStatus_;
    const int status = QApplication::exec();
    return quitting_ ? exitStatus_ : status;
}

bool QuorvaleApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get()) {
        if (event->type() == QEvent::Close) {
            // Closing the main window is asking to quit: the same question, and a "no" keeps it open.
            if (!quitting_ && !requestQuit()) {
                event->ignore();
                return true;
            }
        } else if (event->type() == QEvent::Show) {
            mainWindowShown();
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            guardAgainstNewDecorations();
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<std::filesystem::path> QuorvaleApp::documentArgument() const {
    const auto& args = options_.arguments;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (takesValue(args[i])) {
            ++i;
            continue;
        }
        if (args[i].rfind("-", 0) == 0) continue;
        return std::filesystem::path(args[i]);
    }
    return std::nullopt;
}

void QuorvaleApp::watchSoundServer() {
    // Its going and coming later is said by the store.
    if (!options_.hardware->serverReachable())
        store_->shell().setStatusMessage("No sound server \u2014 sound starts as soon as one is running");
}

void QuorvaleApp::mainWindowShown() {
    delegate_.store = store_.get();
    window_->activateWindow();
    guardWindowSize(*window_);
    guardedDecorations_ = window_->frameGeometry().size() - window_->size();
    proof_->scheduleIfRequested(*store_);
    // The one automatic update check of the run, never over show audio.
    updates_->setShowIsActive([this] { return store_->live().voiceCount() > 0 || store_->stacks().stackRunning(); });
    updates_->requestLaunchCheckIfNeeded();
    if (!announcedReady_) {
        // One line for whoever started the program (scripts, the test of the real binary).
        announcedReady_ = true;
        std::printf("Quorvales ready: %s\n", store_->shell().statusMessage().c_str());
        std::fflush(stdout);
    }
}

void QuorvaleApp::presentRelease(const FeedRelease& release) {
    // After the manager has put its status line, and outside the check's callback: the alert is modal.
    QTimer::singleShot(0, this, [this, release] {
        if (!options_.prompter) return;
        const int chosen = StoreUpdatePrompter(*options_.prompter).alert(updateAvailableAlert(release, QV_VERSION));
        if (chosen != 0 || release.releaseNotes.empty() || !qtPrompter_) return;
        // Only the operator's click opens the notes, in the desktop's browser; nothing is fetched here.
        const QUrl notes(QString::fromStdString(release.releaseNotes));
        if (qtPrompter_->openUrl)
            qtPrompter_->openUrl(notes);
        else
            QDesktopServices::openUrl(notes);
    });
}

void QuorvaleApp::guardAgainstNewDecorations() {
    if (!window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) return;
    const QSize decorations = window_->frameGeometry().size() - window_->size();
    if (decorations == guardedDecorations_) return;
    // Recorded first: the guard's own resize and move come back here.
    guardedDecorations_ = decorations;
    guardWindowSize(*window_);
}

void QuorvaleApp::guardWindowSize(QWidget& window) {
    guardWindowSize(window, window.screen() ? window.screen()->availableGeometry() : QRect());
}

void QuorvaleApp::guardWindowSize(QWidget& window, const QRect& area) {
    const QRect restored = window.frameGeometry(); // before the minimum applies
    const QSize decorations = restored.size() - window.size();
    QRect frame = restored;
    if (frame.width() < kSmallestKeptWindow.width() || frame.height() < kSmallestKeptWindow.height()) {
        frame.setSize(QVMetrics::defaultWindow + decorations);
        if (!area.isEmpty()) frame.moveCenter(area.center());
    }
    // On a screen smaller than the default (or the minimum) the window takes the screen, Stop included.
    const auto fit = placement::fitMainWindow(frame, QVMetrics::minWindow + decorations, area);
    window.setMinimumSize(fit.minimum - decorations);
    if (fit.frame.size() != restored.size()) window.resize(fit.frame.size() - decorations);
    // A window that fits where it is stays where the window manager put it.
    if (fit.frame.topLeft() != restored.topLeft()) window.move(fit.frame.topLeft());
}

bool QuorvaleApp::requestQuit(int status) {
    if (quitting_) return true;
    settlePendingEdits();
    if (!delegate_.applicationShouldTerminate()) return false;
    quitting_ = true;
    exitStatus_ = status;
    endProcessSoon();
    options_.endEventLoop(status);
    return true;
}

void QuorvaleApp::endProcessSoon() {
    // The program's own process only: a test's scene shares its process with the test.
    if (options_.catchTerminationSignals) TerminationSignals::endProcessWithin(kQuitDeadline, exitStatus_);
}

void QuorvaleApp::settlePendingEdits() {
    // Before the draft is flushed and the save question asked, so the show holds them.
    if (auto stage = options_.parts.window<StageOutputs>()) stage->settlePendingEdits();
}

void QuorvaleApp::terminate() {
    if (quitting_) return;
    settlePendingEdits();
    quitting_ = true;
    exitStatus_ = 0;
    endProcessSoon();
    // Every event loop ends, a modal dialog's included.
    options_.endEventLoop(0);
}

} // namespace qv::app
