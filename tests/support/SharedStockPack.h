#pragma once
// The stock sound pack made once per build and shared by the tests that need it in place.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/paths/QuorvalePaths.h"
#include "store/demo/StockSFX.h"

namespace qv::test {

/// The stock sound pack, generated once per build (under $QV_TEST_TMP) and shared by every store test:
/// its files are hard-linked into each rig's folder, so a start-up finds the pack in place. The program
/// replaces files by rename, never in place, so a test cannot change the shared copy.
inline void installSharedStockPack(const std::filesystem::path& supportBase) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("QV_TEST_TMP");
    const fs::path cache = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                           ("stock-pack-" + std::string(StockSFX::kPackVersion));
    fs::create_directories(cache);
    const fs::path pack = cache / "support" / QuorvalePaths::productFolder / StockSFX::kFolder;
    if (!fs::exists(cache / "ready")) {
        // One process generates; the others wait on the lock and then find it ready.
        const int lock = ::open((cache / "lock").c_str(), O_CREAT | O_RDWR, 0644);
        ::flock(lock, LOCK_EX);
        if (!fs::exists(cache / "ready")) {
            QuorvalePaths::setBaseFolders(cache / "support", cache / "documents");
            StockSFX().ensureInstalled(false);
            std::ofstream(cache / "ready") << "ready";
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
    const fs::path target = supportBase / QuorvalePaths::productFolder / StockSFX::kFolder;
    for (const auto& e : fs::recursive_directory_iterator(pack)) {
        const fs::path to = target / fs::relative(e.path(), pack);
        if (e.is_directory())
            fs::create_directories(to);
        else {
            fs::create_directories(to.parent_path());
            std::error_code ec;
            fs::create_hard_link(e.path(), to, ec);
            if (ec) fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
        }
    }
}

} // namespace qv::test
