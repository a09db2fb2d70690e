// A show at the most pads a show may hold against a 100-pad show, in the same run, with the whole program
// as its entry builds it: the start-up with the show as the working draft, opening the settings hub, an
// edit until its draft is on disk (the 0.75 s wait for more edits included), and the longest turn of the
// main thread's event loop while a draft and while a recovery snapshot are written. Each time is the
// median (the start-up the best) of several runs.
#include <QApplication>
#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/json/JsonCodec.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "settings/SettingsHub.h"
#include "shell/ShellRoot.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/shell/ShellState.h"
#include "support/GuiBench.h"
#include "support/LargeShow.h"
#include "support/ProgramScene.h"
#include "support/SharedStockPack.h"
#include "support/TestFiles.h"

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Turns the event loop until `done` (at most `limit` seconds); the longest turn, in seconds, or a negative
/// value when `done` never came.
double longestTurnUntil(const std::function<bool()>& done, double limit = 60) {
    const auto start = Clock::now();
    double longest = 0;
    while (!done()) {
        if (since(start) > limit) return -1;
        const auto t0 = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, since(t0));
        QThread::usleep(200);
    }
    return longest;
}

/// When the working draft's meta record, written after the show, was last written.
std::filesystem::file_time_type draftWrittenAt() {
    std::error_code ec;
    return std::filesystem::last_write_time(ProjectDraft::workingDraftDir() / std::string(ProjectDraft::draftMetaFile),
                                            ec);
}

struct Figures {
    double startup = 0;
    double settings = 0;
    double editToDraft = 0;
    double edit = 0;
    double draftStall = 0;
    double snapshotStall = 0;
};

bool measure(int pads, Figures& f) {
    test::TempFolder folder;
    test::installSharedStockPack(folder / "support");
    QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
    QuorvalePaths::resetMigrationForTesting();
    SettingsStore::installStandard(makeMemorySettingsStore());
    ProjectDraft::resetForTesting();

    const ShowSet show = bench::showOfPads(pads);
    const auto meta = ProjectDraft::Meta::of(show, std::nullopt, true, std::nullopt, std::nullopt, Date::now());
    const auto bundle = ProjectDraft::encodeBundle(meta, show);
    const auto metaBytes = ProjectDraft::encodeMeta(meta);
    if (!bundle || !metaBytes) return false;

    // The start-up: the program built, its window shown and its first queued work run.
    std::vector<double> starts;
    for (int run = 0; run < 3; ++run) {
        if (!ProjectDraft::writeWorkingDraft(*bundle, *metaBytes)) return false;
        bench::ProgramScene program;
        const auto t0 = Clock::now();
        if (!program.start()) return false;
        starts.push_back(since(t0));
        if (program.store().document().show().padCount() != show.padCount()) {
            std::fprintf(stderr, "the draft of %d pads was not restored\n", pads);
            return false;
        }
    }
    f.startup = *std::min_element(starts.begin(), starts.end());

    if (!ProjectDraft::writeWorkingDraft(*bundle, *metaBytes)) return false;
    bench::ProgramScene program;
    if (!program.start()) return false;
    AppStore& store = program.store();
    ShellRoot& window = program.scene->mainWindow();
    longestTurnUntil([] { return true; });

    // Opening the settings hub, painted once.
    std::vector<double> opens;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        store.shell().openSettings(SettingsPane::general);
        SettingsHub* hub = nullptr;
        longestTurnUntil([&] {
            hub = window.findChild<SettingsHub*>();
            return hub && hub->isVisible();
        });
        if (!hub) {
            std::fprintf(stderr, "the settings hub did not open\n");
            return false;
        }
        (void)hub->window()->grab();
        opens.push_back(since(t0));
        store.shell().setShown(ShellState::Sheet::showSetup, false);
        longestTurnUntil([&] { return !hub->isVisible(); });
    }
    f.settings = median(opens);

    // An edit until its draft is on disk, and the longest turn of the event loop meanwhile.
    std::vector<double> toDraft, edits, stalls;
    std::vector<Uuid> ids;
    for (const auto& pad : store.document().show().groups.front().pages.front().buttons)
        ids.push_back(pad.id);
    for (int run = 0; run < 5; ++run) {
        const auto before = draftWrittenAt();
        const Uuid id = ids[std::size_t(run)];
        const auto t0 = Clock::now();
        store.editing().renameButton(id, "Edited " + std::to_string(run), std::nullopt, false);
        edits.push_back(since(t0));
        const double stall = longestTurnUntil([&] { return draftWrittenAt() != before; });
        if (stall < 0) {
            std::fprintf(stderr, "the draft of %d pads was not written after an edit\n", pads);
            return false;
        }
        toDraft.push_back(since(t0));
        stalls.push_back(stall);
    }
    f.editToDraft = median(toDraft);
    f.edit = median(edits);
    f.draftStall = *std::max_element(stalls.begin(), stalls.end());

    // A recovery snapshot of a changed show (the timer's), from the call until it is on disk.
    stalls.clear();
    for (int run = 0; run < 3; ++run) {
        store.editing().renameButton(ids[std::size_t(run)], "Snapshot " + std::to_string(run), std::nullopt,
                                     false);
        const auto before = store.files().lastRecoveryAt();
        const auto t0 = Clock::now();
        store.files().writeRecoverySnapshot("timer");
        const double call = since(t0);
        const double stall = longestTurnUntil([&] { return store.files().lastRecoveryAt() != before; });
        if (stall < 0) {
            std::fprintf(stderr, "the snapshot of %d pads was not written\n", pads);
            return false;
        }
        stalls.push_back(std::max(call, stall));
    }
    f.snapshotStall = *std::max_element(stalls.begin(), stalls.end());
    return true;
}

} // namespace

int main() {
    bench::styledOffscreenApp(false);
    const int small = 100;
    const int large = int(ShowSet::kMaxPads);
    Figures s, l;
    if (!measure(small, s) || !measure(large, l)) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }
    std::printf("%-28s %10s %10s\n", "", "100 pads", "max pads");
    std::printf("%-28s %10.1f %10.1f ms\n", "start-up", s.startup * 1e3, l.startup * 1e3);
    std::printf("%-28s %10.1f %10.1f ms\n", "settings hub open", s.settings * 1e3, l.settings * 1e3);
    std::printf("%-28s %10.1f %10.1f ms\n", "edit until draft written", s.editToDraft * 1e3, l.editToDraft * 1e3);
    std::printf("%-28s %10.2f %10.2f ms\n", "the edit itself", s.edit * 1e3, l.edit * 1e3);
    std::printf("%-28s %10.2f %10.2f ms\n", "longest turn, draft", s.draftStall * 1e3, l.draftStall * 1e3);
    std::printf("%-28s %10.2f %10.2f ms\n", "longest turn, snapshot", s.snapshotStall * 1e3, l.snapshotStall * 1e3);
    std::printf("figure large_show_startup %.2f x target <=10\n", l.startup / s.startup);
    std::printf("figure large_show_settings_open %.2f x target <=10\n", l.settings / s.settings);
    std::printf("figure large_show_edit_to_draft %.2f x target <=10\n", l.editToDraft / s.editToDraft);
    std::printf("figure large_show_draft_stall %.2f ms target <=16\n", l.draftStall * 1e3);
    std::printf("figure large_show_snapshot_stall %.2f ms target <=16\n", l.snapshotStall * 1e3);
    return 0;
}
