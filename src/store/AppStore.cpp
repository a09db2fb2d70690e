// Construction and the start-up sequence: services, the stock pack, the start show, the saved settings,
// the repairs the show needs, then the links to the engine, the timers and the application.
#include "store/AppStore.h"

#include <QCoreApplication>

#include "engine/decode/DecodedAudioCache.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/audio_hw/AudioHardware.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/DraftWriter.h"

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

} // namespace

AppStore::AppStore(AppStoreOptions options, QObject* parent)
    : QObject(parent),
      prompter_(options.prompter ? std::move(options.prompter) : std::make_shared<CancellingPrompter>()),
      engine_(std::make_unique<AudioEngine>(hardwareOrDefault(std::move(options.hardware)), options.engine)),
      defaultShow_(demoFactory_, [](const std::filesystem::path& document) { ProjectDraft::rememberRecent(document); }),
      show_(std::make_shared<const ShowSet>()),
      miniDawSession_(std::make_shared<const MiniDawSession>(MiniDawSession::blank(kBlankMiniDawName))),
      draftWriter_(std::make_unique<DraftWriter>()),
      application_(options.application ? options.application : QCoreApplication::instance()) {
    tick_ = clock().now();

    // A data folder that takes no files is found once, here, and said once below: the draft, recovery,
    // recent list and stock pack then fail quietly, and the show runs from memory.
    const auto dataFolderProblem = folderWriteProblem(QuorvalePaths::applicationSupportRoot());
    draftFailing_ = dataFolderProblem.has_value();

    // The stock pack is on disk before any show can name its files. A refreshed pack empties the engine's
    // decoded-audio cache (the store installs on the main thread).
    stockRefreshToken_ = stock_.addRefreshObserver([this] { engine_->stockSoundsRefreshed(); });
    stock_.ensureInstalled(false);

    chooseStartShow();
    if (dataFolderProblem) {
        startNotice_ = "Nothing is kept: " + *dataFolderProblem + " — the show runs from memory";
        setStatusMessage(*startNotice_);
    } else if (const auto why = stock_.writeProblem()) {
        startNotice_ = "Stock sounds not installed: " + *why;
        setStatusMessage(*startNotice_ + " · " + statusMessage_);
    }

    healMediaPaths(false);
    hydrateMiniDawFromShow();
    setSearchText("");
    ensureWorkingBoardSelection();
    healTruncatedStockMarks();

    if (engine_->decodedAudioCache().size() > 0) engine_->decodedAudioCache().clear();
    engine_->setMasterVolume(kStartMasterVolume);
    engine_->applyMaster();
    masterVolume_ = kStartMasterVolume;
    engine_->setFadeInDefault(1.0);
    engine_->setFadeOutDefault(1.0);

    loadShowOptions();
    readTransportSettings();
    loadUIPrefs();
    setRtaDefaultOn(UIPrefs::rtaDefaultOn());
    engine_->setRtaEnabled(rtaDefaultOn_);

    ensureStacksExist();
    installLinks();
}

AppStore::~AppStore() {
    stock_.removeRefreshObserver(stockRefreshToken_);
    // Pending work must not run into a half-destroyed store.
    tickTimer_.reset();
    deferredStartWork_.reset();
    draftTimer_.reset();
    recoveryTimer_.reset();
    flashClearWork_.reset();
    sequenceTokens_.clear();
    draftWriter_.reset(); // finishes the writes already asked for
}

void AppStore::chooseStartShow() {
    auto loaded = ProjectDraft::loadForRecovery();
    const bool packIsCurrent = DefaultShow::packIsCurrent();
    auto& draft = loaded.restored;
    const bool stockDemoDraft = draft && DemoFactory::isStockDemoShowName(draft->show.name);

    const auto openDefaultShow = [this] {
        const auto url = defaultShow_.ensureInstalled();
        std::string text;
        if (readWholeFile(url, text)) {
            if (auto decoded = json::decodeText<ShowSet>(text); decoded.value) {
                setShow(std::move(*decoded.value));
                setSetURL(url);
                setIsDirty(false);
                setLastSavedAt(clock().now());
                setStatusMessage(
                    "Opened Game Day — Live Pad loaded with curated Game Day demo audio · Save keeps this file");
                return;
            }
        }
        // A default show that cannot be read is left on disk as it is; a fresh demo takes its place.
        setShow(demoFactory_.buildDemoShow());
        setSetURL(defaultShow_.ensureInstalled());
        setIsDirty(false);
        setStatusMessage("Demo built — Game Day");
    };
    const auto rebuildDefaultShow = [this] {
        stock_.ensureInstalled(true);
        auto [show, url] = defaultShow_.rebuildFromPack();
        setShow(std::move(show));
        setSetURL(url);
        setIsDirty(false);
        setLastSavedAt(clock().now());
        setStatusMessage("Stock pack " + std::string(DemoFactory::stockPackVersion) + " — Game Day rebuilt");
    };

    if (draft && (packIsCurrent || !stockDemoDraft)) {
        setShow(std::move(draft->show));
        setSetURL(draft->setURL);
        setIsDirty(draft->isDirty);
        setLastSavedAt(draft->lastSavedAt);
        setStatusMessage(draft->message);
        applySessionUI(draft->session);
        return;
    }
    if (draft) {
        // A demo draft made with an older pack gives way to the rebuilt demo; unsaved edits in it are kept
        // as the previous session and a recovery snapshot first.
        if (draft->isDirty) keepWorkingDraftAside("pre-pack-rebuild");
        ProjectDraft::clear();
        rebuildDefaultShow();
    } else if (packIsCurrent) {
        openDefaultShow();
    } else {
        rebuildDefaultShow();
    }
    if (loaded.unreadable) setStatusMessage(statusMessage_ + " · " + loaded.notice);
    applyWorkspaceFromShowOrDefault();
    flushDraftNow();
}

} // namespace qv
