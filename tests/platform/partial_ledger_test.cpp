// What a process cut short in its writes left is swept at the next start wherever it wrote: in each folder
// its ledger names, the temporary files of the targets it made there that nobody holds, and nothing else.
#include "platform/core/PartialFileLedger.h"
#include "platform/core/StalePartialFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

namespace {

namespace fs = std::filesystem;

using Writes = std::vector<std::pair<fs::path, std::string>>;

/// A process that keeps its ledger in `ledgers` and makes a temporary file for each of `writes` (folder,
/// target); once its ledger holds them it ends without a word, as under a kill (no destructor runs), or with
/// `stay` waits to be killed, holding its files.
pid_t writerProcess(const fs::path& ledgers, const Writes& writes, bool stay) {
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        bool ok = PartialFileLedger::keepProcessLedgerIn(ledgers);
        std::vector<NewTemporary> made;
        for (const auto& [folder, target] : writes) {
            made.push_back(createTemporary(folder, target));
            ok = ok && made.back().fd >= 0;
        }
        if (auto* ledger = PartialFileLedger::processLedger()) ledger->waitUntilWritten();
        (void)!::write(pipes[1], ok ? "y" : "n", 1);
        if (stay) ::pause();
        ::_exit(0);
    }
    char said = 0;
    EXPECT_EQ(::read(pipes[0], &said, 1), 1);
    EXPECT_EQ(said, 'y') << "the writer could not make its files";
    ::close(pipes[0]);
    ::close(pipes[1]);
    return child;
}

void reap(pid_t child, bool kill) {
    if (kill) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

/// The temporaries in `folder`, counted by target.
std::map<std::string, int> temporaries(const fs::path& folder) {
    std::map<std::string, int> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (const auto target = temporaryTarget(e.path().filename().string())) ++out[*target];
    return out;
}

/// The ledger files in `ledgers` (and their locks).
int ledgerFiles(const fs::path& ledgers) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(ledgers))
        n += e.path().extension() == ".json" ? 1 : 0;
    return n;
}

int sweepEnded(const fs::path& ledgers) {
    std::promise<int> swept;
    auto removed = swept.get_future();
    PartialFileLedger::sweepEnded(ledgers, [&swept](int n) { swept.set_value(n); });
    // A hang guard, not a timing check.
    EXPECT_EQ(removed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return removed.get();
}

} // namespace

// A process killed in the middle of its writes (a project's save, a bounce into the operator's folder, a take
// in a folder whose name is no UTF-8) leaves its temporaries: the next start's sweep takes every one of them,
// and only them. Another program's file of the same form, the finished file, a temporary of a target the
// ledger never named, a write still running in this process and the files and ledger of a process still
// running all stay; that process's go once it ended.
TEST(PartialFileLedger, TheNextStartSweepsWhatAKilledProcessLeftWhereverItWroteAndNothingElse) {
    test::TempFolder tmp;
    const fs::path ledgers = tmp / "PartialFiles";
    const fs::path project = tmp / "Shows" / "Recital";
    const fs::path bounces = tmp / "Music" / "Quorvales Bounces";
    const fs::path odd = tmp / "Takes 100% \xff\xfe";
    const fs::path gone = tmp / "Stick";
    for (const auto& folder : {project, bounces, odd, gone})
        fs::create_directories(folder);
    std::ofstream(project / "Recital.quorvale") << "the saved show";
    std::ofstream(project / ".photo.jpg.0123456789abcdef.part") << "another program's";
    std::ofstream(bounces / ".Other.wav.0123456789abcdef.part") << "not a target this program named here";

    const pid_t killed = writerProcess(
        ledgers, {{project, "Recital.quorvale"}, {bounces, "Mix.wav"}, {odd, "Take 1.wav"}, {gone, "Mix.wav"}}, false);
    reap(killed, false);
    const pid_t running = writerProcess(ledgers, {{project, "Recital.quorvale"}}, true);
    NewTemporary ours = createTemporary(bounces, "Mix.wav"); // a write still running in this process
    ASSERT_GE(ours.fd, 0);
    ::close(ours.fd);
    fs::remove_all(gone); // a stick pulled out since
    ASSERT_EQ(temporaries(project)["Recital.quorvale"], 2);
    ASSERT_EQ(temporaries(bounces)["Mix.wav"], 2);
    ASSERT_EQ(temporaries(odd)["Take 1.wav"], 1);
    ASSERT_EQ(ledgerFiles(ledgers), 2);

    EXPECT_EQ(sweepEnded(ledgers), 3);
    EXPECT_EQ(temporaries(project)["Recital.quorvale"], 1) << "the running process's write stays";
    EXPECT_EQ(temporaries(bounces)["Mix.wav"], 1) << "this process's write stays";
    EXPECT_EQ(temporaries(odd)["Take 1.wav"], 0);
    EXPECT_TRUE(fs::exists(project / "Recital.quorvale"));
    EXPECT_TRUE(fs::exists(project / ".photo.jpg.0123456789abcdef.part"));
    EXPECT_TRUE(fs::exists(bounces / ".Other.wav.0123456789abcdef.part"));
    EXPECT_EQ(ledgerFiles(ledgers), 1) << "the killed process's ledger went, the running one's stays";

    EXPECT_EQ(sweepEnded(ledgers), 0) << "a second start finds nothing more";
    reap(running, true);
    EXPECT_EQ(sweepEnded(ledgers), 1);
    EXPECT_EQ(temporaries(project)["Recital.quorvale"], 0);
    EXPECT_EQ(ledgerFiles(ledgers), 0);
    EXPECT_EQ(temporaries(bounces)["Mix.wav"], 1);
}

// A process that made no temporary file leaves only its lock: taken for an ended process's once it is old
// (a lock that young may be a start about to write its ledger).
TEST(PartialFileLedger, ALoneLockGoesOnlyOnceOld) {
    test::TempFolder tmp;
    const fs::path ledgers = tmp / "PartialFiles";
    reap(writerProcess(ledgers, {}, false), false);
    const auto locks = [&] {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(ledgers))
            if (e.path().extension() == ".lock") out.push_back(e.path());
        return out;
    };
    ASSERT_EQ(locks().size(), 1u);
    EXPECT_EQ(sweepEnded(ledgers), 0);
    ASSERT_EQ(locks().size(), 1u);
    fs::last_write_time(locks().front(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_EQ(sweepEnded(ledgers), 0);
    EXPECT_TRUE(locks().empty());
}
