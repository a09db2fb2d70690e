// The recent projects: the list on disk is read and written on the writer queue, and whether each of its
// files is still there is asked off the main thread, so opening the File menu never waits on a share that
// stopped answering.
#include "store/files/RecentProjects.h"
#include "store/core/DraftWriter.h"
#include "store/core/MediaFiles.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaChecks.h"
#include "store/persistence/ProjectDraft.h"

#include <set>

namespace qv {

namespace fs = std::filesystem;

RecentProjects::RecentProjects(const GroupBasics& basics, ShowFiles& files)
    : StoreGroup(basics), clock_(basics.clock), deliverPosted_(basics.deliverPosted), files_(files) {}

RecentProjects::~RecentProjects() = default;

std::vector<fs::path> RecentProjects::recentProjectURLs() const {
    std::vector<fs::path> out;
    for (const auto& path : recentList_) {
        if (out.size() >= ProjectDraft::recentMenuLimit) break;
        const auto state = recentChecks_ ? recentChecks_->known(path) : std::nullopt;
        if (state && !state->regular) continue; // found gone
        out.emplace_back(path);
    }
    return out;
}

void RecentProjects::rememberRecent(const fs::path& document) {
    std::set<std::string> gone;
    for (const auto& path : recentList_)
        if (const auto state = recentChecks_ ? recentChecks_->known(path) : std::nullopt; state && !state->regular)
            gone.insert(path);
    files_.onDraftWriter([this, document, gone] {
        ProjectDraft::rememberRecent(document, [&gone](const std::string& path) { return gone.count(path) > 0; });
        auto list = std::make_shared<std::vector<std::string>>(ProjectDraft::recentList());
        return [this, list] { takeRecentList(std::move(*list)); };
    });
}

void RecentProjects::readRecentProjects() {
    files_.onDraftWriter([this] {
        auto list = std::make_shared<std::vector<std::string>>(ProjectDraft::recentList());
        return [this, list] { takeRecentList(std::move(*list)); };
    });
}

void RecentProjects::takeRecentList(std::vector<std::string> list) {
    recentList_ = std::move(list);
    if (!recentChecks_) {
        // A project file is there or it is not: nothing of it is read.
        recentChecks_ = std::make_unique<MediaChecks>(this, clock_, [] {
            return [](const std::string& path) { return MediaChecks::FileState{isRegularFile(path), std::nullopt}; };
        });
        recentChecks_->onChecked = [this] { emit recentProjectsChanged(); };
    }
    recentChecks_->check(recentList_);
    emit recentProjectsChanged();
}

void RecentProjects::waitForRecentProjects() {
    files_.draftWriter().waitUntilIdle();
    deliverPosted_();
    if (recentChecks_) recentChecks_->waitForLateAnswers();
    deliverPosted_();
}

} // namespace qv
