// The files group: built with the store, its draft and save writers with it; going, it lets go of a running
// import, stops its timers and finishes the saves and draft writes already asked for.
#include "store/files/ShowFiles.h"

#include "platform/core/BackgroundTask.h"
#include "store/core/DraftWriter.h"
#include "store/media/MediaChecks.h"
#include "store/persistence/ProjectDraft.h"

namespace qv {

ShowFiles::ShowFiles(AppStore& store, Settings& settings, QLabImporter::ImportFunction qlabImporter)
    : StoreGroup(store, settings),
      defaultShow_(demoFactory_, [this](const std::filesystem::path& document) { rememberRecent(document); }),
      draftWriter_(std::make_unique<DraftWriter>()), saveWriter_(std::make_unique<DraftWriter>()),
      qlabImporter_(std::move(qlabImporter)) {
    learnPreviousSession();
    readRecentProjects();
}
ShowFiles::~ShowFiles() {
    // A running importer is cancelled; its outcome, should it still come, goes nowhere.
    letGoOfQLabImport();
    draftTimer_.reset();
    recoveryTimer_.reset();
    loadAnswerWatch_.reset(); // an open still reading is dropped with its task
    saveWriter_.reset();      // finishes the saves already asked for (unless quitting gave up on them)
    draftWriter_.reset();     // finishes the writes already asked for
    collect_.reset();         // a collection in flight is cancelled, not waited for
}

} // namespace qv
