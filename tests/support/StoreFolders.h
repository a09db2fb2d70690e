#pragma once
// Store tests: the per-user folders in a temporary folder and an in-memory settings store for each test,
// and small file helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "support/TestFiles.h"

namespace qv::storetest {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QuorvalePaths::setBaseFolders(tmp_ / "support", tmp_ / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
    }
    fs::path appSupport(const std::string& sub) { return QuorvalePaths::appSupport({sub}); }

    test::TempFolder tmp_;
};

inline std::string readAll(const fs::path& p) {
    std::string out;
    readWholeFile(p, out);
    return out;
}

inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

/// A modification time a test can set and compare, so "not rewritten" is checked without waiting.
inline void setOldTime(const fs::path& p) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24));
}
inline bool isOld(const fs::path& p) {
    return fs::last_write_time(p) < fs::file_time_type::clock::now() - std::chrono::hours(1);
}

/// A FIFO named like a sound: opening it for reading would block until a writer came.
inline fs::path makeFifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ::mkfifo(p.c_str(), 0600);
    return p;
}

} // namespace qv::storetest
