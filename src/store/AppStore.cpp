// Construction and the start-up sequence: services, the stock pack, the start show, the saved settings,
// the repairs the show needs, then the links to the engine, the timers and the application.
//
// The store stands in floors. A group references only groups on its own floor or below: what it reads of
// a group above comes through facts declared below it (PlaybackFacts, StackFacts, the selection a step
// keeps), and what it used to drive above it is a signal it emits, answered by the group above through a
// link in AppStoreLinks.cpp, as a document announces and never calls up. Bottom first:
//   base      core (GroupBasics: the settings, the status line, the prompter, the clock, the engine's faces,
//             the services and the command path every group is built on; the facts the groups above answer;
//             which files count as media), command (the command values and rules, and the path a group
//             hands them to), rules (pure rules), history (the document's undo steps), persistence (the
//             draft, recovery and project files), recorder (the recorder's model), demo (the stock pack, the
//             demo show and the default show)
//   document  the show document and its history
//   beside it shell (the status line, sheets, search) and view (how the workspaces look): they read the
//             document, it never them; the view may use the shell, not the other way round
//   editing   edits (pads, boards, pages), then media, patch and clocks, which may use it
//   playback  firing, the transport, MIDI, the readouts, the board selection
//   stacks    the cue stacks, built on playback
//   files     open, save, restore, the draft and its healing: they may use all of them
//   top       the facade (AppStore*.cpp: construction, links, the command path) and the remote handler,
//             which run commands through every group
// The build refuses an include that climbs a floor, a loop between two folders of one floor and a folder on
// no floor (cmake/CheckStoreHeaders.cmake holds the same order).
#include "store/AppStore.h"

#include <QCoreApplication>

#include "engine/AudioEngine.h"
#include "engine/decode/DecodedAudioCache.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/audio_hw/AudioHardware.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BackgroundTask.h"
#include "platform/settings/Settings.h"
#include "store/AppStoreOptions.h"
#include "store/clocks/Clocks.h"
#include "store/core/DraftWriter.h"
#include "store/core/EngineLiveSound.h"
#include "store/core/EngineMiniDawPreview.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaOps.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/recorder/RecorderService.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// Answers every alert with its last button (cancel) and cancels every panel.
class CancellingPrompter final : public StorePrompter {
public:
    int alert(const StoreAlert& a) override { return a.buttons.empty() ? 0 : int(a.buttons.size()) - 1; }
    std::optional<std::filesystem::path> openFile(const StoreFilePanel&) override { return std::nullopt; }
    std::optional<std::filesystem::path> saveFile(const StoreFilePanel&) override { return std::nullopt; }
    void reveal(const std::filesystem::path&) override {}
};

std::shared_ptr<audiohw::AudioHardware> hardwareOrDefault(std::shared_ptr<audiohw::AudioHardware> hw) {
    if (hw) return hw;
    return audiohw::createAudioHardware();
}

/// A group that waits for background work lands the hand-backs through the store: every group's queued calls.
std::function<void()> deliveringPostedEvents(AppStore& store) {
    return [&store] { store.deliverPostedEvents(); };
}

/// What every group is built on: the store's services, its clock and the engine's faces among them.
GroupBasics groupBasics(AppStore& store, Settings& settings, StatusLine& status, StorePrompter& prompter,
                        AudioEngine& engine, const PlaybackServices& services) {
    return {settings,
            status,
            prompter,
            engine.clock(),
            EngineFiring::of(engine),
            EngineCache::of(engine),
            EngineReadouts::of(engine),
            EngineRouting::of(engine),
            services,
            store,
            deliveringPostedEvents(store)};
}

Settings& givenSettings(Settings* settings) {
    if (!settings) qFatal("AppStoreOptions::settings not given");
    return *settings;
}

} // namespace

// The groups in the order they are built, each on the basics (the services, plain stand-ins for those not
// given, live here) and handed the groups below it that it works with, or the facts it reads of those
// above. A group may name one built after it (its place is here already), but no constructor calls into
// another group.
// They go in the reverse order: the files group last, so the draft writes asked for are finished after
// everything else stopped.
struct AppStore::Groups {
    Groups(AppStore& store, Settings& settings, AudioEngine& engine, StorePrompter& prompter, AppStoreOptions& options);

    PlaybackServices services;
    GroupBasics basics;
    ShowFiles files;
    ShowDocument document;
    ShellState shell;
    StatusLine status;
    ViewPrefs view;
    Playback playback;
    CueStacks stacks;
    ShowEditing editing;
    MediaOps media;
    Clocks clocks;
    AudioPatch patch;
};

AppStore::Groups::Groups(AppStore& store, Settings& settings, AudioEngine& engine, StorePrompter& prompter,
                         AppStoreOptions& options)
    : services(PlaybackServices::plain(std::move(options.services))),
      basics(groupBasics(store, settings, status, prompter, engine, services)),
      files(basics, document, shell, view, playback, stacks, media, std::move(options.qlabImporter)), document(basics),
      shell(basics, document), status(shell), view(basics, document, shell),
      playback(basics, document, shell, view, stacks, editing, patch),
      stacks(basics, document, view, playback, editing, media, clocks),
      editing(basics, document, shell, view, playback, stacks),
      media(basics, document, shell, editing, playback, stacks),
      clocks(basics, document, view, editing, playback, stacks), patch(basics, document, shell) {}

AppStore::AppStore(AppStoreOptions options, QObject* parent)
    : QObject(parent), settings_(givenSettings(options.settings)),
      prompter_(options.prompter ? std::move(options.prompter) : std::make_shared<CancellingPrompter>()),
      engine_(std::make_unique<AudioEngine>(hardwareOrDefault(std::move(options.hardware)), options.engine)),
      live_(std::make_unique<EngineLiveSound>(*engine_)),
      recorder_(std::make_unique<recorder::RecorderService>(settings_, std::move(options.recorder))),
      groups_(std::make_unique<Groups>(*this, settings_, *engine_, *prompter_, options)),
      application_(options.application ? options.application : QCoreApplication::instance()) {
    linkGroups();

    // A data folder that takes no files is found before anything is written, and said once the start
    // show is in place (the start show's own status would hide it otherwise).
    files().probeDataFolder();

    // The stock pack is on disk before any show can name its files. A refreshed pack empties the engine's
    // decoded-audio cache (the store installs on the main thread).
    stockRefreshToken_ = files().stockSounds().addRefreshObserver([this] { engine_->stockSoundsRefreshed(); });
    files().stockSounds().ensureInstalled(false);

    chooseStartShow();
    files().sayStartNotice();

    files().healMediaPaths(false);
    files().hydrateMiniDawFromShow();
    shell().setSearchText("");
    files().ensureWorkingBoardSelection();
    files().healTruncatedStockMarks();

    if (engine_->decodedAudioCache().size() > 0) engine_->decodedAudioCache().clear();
    playback().modes().startLevels();

    document().loadShowOptions();
    // The groups that follow the options take them: the clocks, the hero clocks in the stored chrome, the
    // stage's named surfaces, the audio I/O patch. Taking the options in is not an edit: the show stays
    // clean and the settings copy as it was.
    clocks().syncGameClockFromOptions();
    view().loadViewChromeForOptions();
    groups_->services.video->ensureNamedSurface("DSM", true);
    groups_->services.video->ensureNamedSurface("Scoreboard", true);
    patch().setIoPatchLiveMode(UIPrefs::ioPatchLiveMode());
    patch().applyIoForLoadedOptions();
    patch().refreshIoHealthWarnings();
    // After the options named the stage surfaces: screens beyond the list get theirs.
    groups_->services.video->refreshScreenIndices();
    playback().modes().readTransportSettings();
    view().loadUIPrefs();
    // An interface preference kept with the stacks.
    stacks().setStackShowMode(UIPrefs::stackShowMode());
    view().setRtaDefaultOn(UIPrefs::rtaDefaultOn());
    engine_->setRtaEnabled(view().rtaDefaultOn());

    files().ensureStacksExist();
    installLinks();
}

AppStore::~AppStore() {
    files().stockSounds().removeRefreshObserver(stockRefreshToken_);
    // Pending work must not run into a half-destroyed store. The groups then go in reverse order of
    // declaration, each cancelling its own work; the files group last, finishing the draft writes asked for.
    tickTimer_.reset();
    deferredStartWork_.reset();
    // The document's steps read the selection of groups that go before it.
    document().setSelectionReader({});
}

ShowDocument& AppStore::document() { return groups_->document; }
const ShowDocument& AppStore::document() const { return groups_->document; }
ShowFiles& AppStore::files() { return groups_->files; }
const ShowFiles& AppStore::files() const { return groups_->files; }
Playback& AppStore::playback() { return groups_->playback; }
const Playback& AppStore::playback() const { return groups_->playback; }
CueStacks& AppStore::stacks() { return groups_->stacks; }
const CueStacks& AppStore::stacks() const { return groups_->stacks; }
ShellState& AppStore::shell() { return groups_->shell; }
const ShellState& AppStore::shell() const { return groups_->shell; }
ViewPrefs& AppStore::view() { return groups_->view; }
const ViewPrefs& AppStore::view() const { return groups_->view; }
ShowEditing& AppStore::editing() { return groups_->editing; }
const ShowEditing& AppStore::editing() const { return groups_->editing; }
MediaOps& AppStore::media() { return groups_->media; }
const MediaOps& AppStore::media() const { return groups_->media; }
Clocks& AppStore::clocks() { return groups_->clocks; }
const Clocks& AppStore::clocks() const { return groups_->clocks; }
AudioPatch& AppStore::patch() { return groups_->patch; }
const AudioPatch& AppStore::patch() const { return groups_->patch; }

engine::EngineClock& AppStore::clock() const { return engine_->clock(); }
double AppStore::uptime() const { return clock().uptime(); }

std::unique_ptr<MiniDawPreview> AppStore::makeMiniDawPreview(QObject* parent) const {
    return std::make_unique<EngineMiniDawPreview>(*engine_, parent);
}

engine::WorkItemPtr AppStore::every(double interval, std::function<void()> work) {
    return clock().every(interval, std::move(work));
}

engine::WorkItemPtr AppStore::after(double delay, std::function<void()> work) {
    return clock().after(delay, std::move(work));
}

void AppStore::deliverPostedEvents() {
    QCoreApplication::sendPostedEvents(this);
    // The files group's parts take their own hand-backs (the save queue's, the restores', the import's).
    for (QObject* group : std::initializer_list<QObject*>{
             &files(), &files().queue(), &files().project(), &files().recent(), &files().restores(), &files().qlab(),
             &document(), &shell(), &view(), &playback(), &stacks(), &editing(), &media(), &clocks(), &patch()})
        QCoreApplication::sendPostedEvents(group);
}

// ---- The groups' construction -------------------------------------------------------------------------

void AppStore::chooseStartShow() {
    auto loaded = ProjectDraft::loadForRecovery();
    const bool packIsCurrent = DefaultShow::packIsCurrent();
    auto& draft = loaded.restored;
    const bool stockDemoDraft = draft && DemoFactory::isStockDemoShowName(draft->show.name);

    const auto openDefaultShow = [this] {
        const auto url = files().defaultShow().ensureInstalled();
        std::string text;
        if (readWholeFile(url, text)) {
            if (auto decoded = json::decodeText<ShowSet>(text); decoded.value) {
                document().setShow(std::move(*decoded.value));
                document().setSetURL(url);
                document().setIsDirty(false);
                document().setLastSavedAt(clock().now());
                shell().setStatusMessage(
                    "Opened Game Day — Live Pad loaded with curated Game Day demo audio · Save keeps this file");
                return;
            }
        }
        // A default show that cannot be read is left on disk as it is; a fresh demo takes its place.
        document().setShow(files().demoFactory().buildDemoShow());
        document().setSetURL(files().defaultShow().ensureInstalled());
        document().setIsDirty(false);
        shell().setStatusMessage("Demo built — Game Day");
    };
    const auto rebuildDefaultShow = [this] {
        files().stockSounds().ensureInstalled(true);
        auto [show, url] = files().defaultShow().rebuildFromPack();
        document().setShow(std::move(show));
        document().setSetURL(url);
        document().setIsDirty(false);
        document().setLastSavedAt(clock().now());
        shell().setStatusMessage("Stock pack " + std::string(DemoFactory::stockPackVersion) + " — Game Day rebuilt");
    };

    if (draft && (packIsCurrent || !stockDemoDraft)) {
        document().setShow(std::move(draft->show));
        document().setSetURL(draft->setURL);
        document().setIsDirty(draft->isDirty);
        document().setLastSavedAt(draft->lastSavedAt);
        shell().setStatusMessage(draft->message);
        files().applySessionUI(draft->session);
        // Written again only once the show or its record changes (the repairs that follow may do so).
        if (loaded.draftMeta) files().draftIsOnDisk(*loaded.draftMeta);
        return;
    }
    if (draft) {
        // A demo draft made with an older pack gives way to the rebuilt demo; unsaved edits in it are kept
        // as the previous session and a recovery snapshot first.
        // On the draft queue, in order: the start never waits on the data folder.
        if (draft->isDirty) files().keepWorkingDraftAside("pre-pack-rebuild");
        files().draftWriter().post([] { ProjectDraft::clear(); });
        rebuildDefaultShow();
    } else if (packIsCurrent) {
        openDefaultShow();
    } else {
        rebuildDefaultShow();
    }
    if (loaded.unreadable) shell().setStatusMessage(shell().statusMessage() + " · " + loaded.notice);
    files().applyWorkspaceFromShowOrDefault();
    files().flushDraftNow();
}

} // namespace qv
