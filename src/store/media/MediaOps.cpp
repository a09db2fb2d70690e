// The media group: built with the store; its import worker, folder relink and file checks go with it.
#include "store/media/MediaOps.h"

#include "store/AppStore.h"
#include "store/core/BackgroundTask.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ImportWorker.h"
#include "store/media/MediaChecks.h"
#include "store/shell/ShellState.h"

namespace qv {

MediaOps::MediaOps(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
MediaOps::~MediaOps() = default;

MediaChecks& MediaOps::checks() {
    if (!checks_) {
        checks_ = std::make_unique<MediaChecks>(this, store_.clock());
        checks_->onChecked = [this] { emit mediaChecked(); };
        checks_->onNotAnsweringChanged = [this] {
            // Said while it holds; an answer that comes takes the words down with it.
            if (const std::string text = checks_->notAnsweringText(); !text.empty())
                store_.shell().setStatusMessage(text + " — the board shows what was last found there",
                                                [this, text] { return checks_->notAnsweringText() == text; });
        };
    }
    return *checks_;
}

void MediaOps::checkCurrentPage() { checks().check(MediaChecks::padPaths(store_.document().currentPage().buttons)); }

} // namespace qv
