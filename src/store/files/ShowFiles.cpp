// The files group: built with the store, its draft and save writers with it; going, it lets go of a running
// import, stops its timers and finishes the saves and draft writes already asked for.
#include "store/files/ShowFiles.h"

#include "platform/core/BackgroundTask.h"
#include "store/core/DraftWriter.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaChecks.h"
#include "store/persistence/ProjectDraft.h"

namespace qv {

ShowFiles::ShowFiles(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view,
                     Playback& playback, CueStacks& stacks, MediaOps& media, QLabImporter::ImportFunction qlabImporter)
    : StoreGroup(basics), firing_(basics.firing), clock_(basics.clock), prompter_(basics.prompter),
      deliverPosted_(basics.deliverPosted), document_(document), shell_(shell), status_(basics.status), view_(view),
      playback_(playback), stacks_(stacks),
      queue_(std::make_unique<ShowFileQueue>(basics, document, view, playback, media, *this)),
      project_(std::make_unique<ProjectSave>(basics, document, shell, *this)),
      recent_(std::make_unique<RecentProjects>(basics, *this)),
      restores_(std::make_unique<ShowRestores>(basics, document, shell, playback, *this)),
      qlab_(
          std::make_unique<WorkspaceImport>(basics, document, shell, playback, stacks, *this, std::move(qlabImporter))),
      defaultShow_(demoFactory_, [this](const std::filesystem::path& document) { recent_->rememberRecent(document); }),
      draftWriter_(std::make_unique<DraftWriter>()) {
    restores_->learnPreviousSession();
    recent_->readRecentProjects();
}
ShowFiles::~ShowFiles() {
    qlab_.reset(); // a running importer is cancelled; its outcome, should it still come, goes nowhere
    draftTimer_.reset();
    recoveryTimer_.reset();
    queue_.reset();       // drops an open still reading, finishes the saves already asked for
    draftWriter_.reset(); // finishes the writes already asked for
    project_.reset();     // a collection in flight is cancelled, not waited for
}

} // namespace qv
