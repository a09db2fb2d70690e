#pragma once
// Every persistence test runs against its own application-support and documents folders and a
// memory settings store, with the once-per-process file state forgotten.
#include "model/ShowSet.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ProjectPackage.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace qv::test {

class PersistenceFixture : public ::testing::Test {
protected:
    TempFolder root;
    std::filesystem::path support = root / "support";
    std::filesystem::path docs = root / "docs";
    std::shared_ptr<SettingsStore> settings = makeMemorySettingsStore();

    void SetUp() override {
        std::filesystem::create_directories(support);
        std::filesystem::create_directories(docs);
        QuorvalePaths::setBaseFolders(support, docs);
        QuorvalePaths::resetMigrationForTesting();
        ProjectDraft::resetForTesting();
        SettingsStore::installStandard(settings);
    }
    void TearDown() override {
        QuorvalePaths::setBaseFolders({}, {});
        SettingsStore::installStandard(nullptr);
    }

    std::filesystem::path draftDir() const { return support / "Quorvale" / "WorkingDraft"; }
    std::filesystem::path recoveryDir() const { return draftDir() / "Recovery"; }

    static void write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// Sets a file's modification time `seconds` from a fixed origin, so order never depends on timing.
    static void setAge(const std::filesystem::path& p, int seconds) {
        const auto origin = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(p, origin + std::chrono::seconds(seconds));
    }
    static std::size_t count(const std::filesystem::path& folder) {
        std::size_t n = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }

    static ShowSet show(const std::string& name) { return ShowSet::empty(name); }
    static ProjectDraft::Meta meta(const ShowSet& s, bool dirty = false,
                                   std::optional<std::filesystem::path> project = std::nullopt) {
        return ProjectDraft::Meta::of(s, project, dirty, std::nullopt, std::nullopt, Date{1.7e9});
    }
    /// Writes a working draft of `s` straight through the public writer.
    static void writeDraft(const ShowSet& s, const ProjectDraft::Meta& m) {
        std::string err;
        ASSERT_TRUE(ProjectDraft::flushWorkingDraft(m, s, &err)) << err;
    }
};

/// A project folder "<docs>/<name>" with its document path, and helpers to place media files.
struct TestProject {
    std::filesystem::path folder;
    std::filesystem::path document;
    TestProject(const std::filesystem::path& parent, const std::string& name)
        : folder(parent / name), document(parent / name / (name + ".quorvale")) {
        std::filesystem::create_directories(folder);
    }
    std::filesystem::path media(const std::string& below = {}) const {
        return below.empty() ? folder / "Media" : folder / "Media" / below;
    }
    std::filesystem::path editor(const std::string& below = {}) const {
        return below.empty() ? folder / "Audio Editor" : folder / "Audio Editor" / below;
    }
};

/// A project "Final" in the documents folder, and a folder outside it for media.
class ProjectFixture : public PersistenceFixture {
protected:
    TestProject project{docs, "Final"};
    std::filesystem::path outside = root / "outside";
};

/// A pad of `kind` with a stored path, placed at `index` of the show's first page.
inline SoundButton& setPad(ShowSet& show, std::size_t index, std::optional<std::string> path,
                           ButtonKind kind = ButtonKind::sound, std::string title = {}) {
    SoundButton& b = show.groups[0].pages[0].buttons.at(index);
    b.filePath = std::move(path);
    b.kind = kind;
    b.title = std::move(title);
    return b;
}
inline const std::optional<std::string>& padPath(const ShowSet& show, std::size_t index) {
    return show.groups[0].pages[0].buttons.at(index).filePath;
}

} // namespace qv::test
