#pragma once
// RecentProjects: the files group's list of recent project files (`files().recent()`), read and written on
// the writer queue, each file looked for off the main thread, so the File menu never waits on a share.
//
// Files: files/RecentProjects.cpp.
#include <QObject>

#include <functional>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class MediaChecks;
class ShowFiles;

class RecentProjects final : public StoreGroup {
    Q_OBJECT

public:
    RecentProjects(const GroupBasics& basics, ShowFiles& files);
    ~RecentProjects() override;

    /// The recent project files, most recent first, at most 8, as last known: the list is read on the
    /// writer queue and each file is looked for off the main thread (one share at a time, with a
    /// deadline). One found gone is left out; one whose share has not answered is listed. The menu reads
    /// it at every opening: never the disk.
    std::vector<std::filesystem::path> recentProjectURLs() const;
    /// Puts the document first in the recent list. The write runs on the writer queue; the entries last
    /// found gone leave the list, nothing else is asked of the disk.
    void rememberRecent(const std::filesystem::path& document);
    /// Reads the recent list again on the writer queue (start-up).
    void readRecentProjects();
    /// Blocks until the recent list's writes and looks asked for are in, late answers too (tests).
    void waitForRecentProjects();

signals:
    void recentProjectsChanged();

private:
    engine::EngineClock& clock_;
    std::function<void()> deliverPosted_;

    /// The recent list as last read, and what is known of its files.
    void takeRecentList(std::vector<std::string> list);

    ShowFiles& files_;
    std::vector<std::string> recentList_;
    std::unique_ptr<MediaChecks> recentChecks_;
};

} // namespace qv
