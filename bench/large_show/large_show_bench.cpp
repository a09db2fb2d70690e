// A show at the most pads a show may hold (ShowSet::kMaxPads) against a 100-pad show, in the same run:
// the program's start-up with the show as its working draft (the real program launched, until it says it
// is ready) and its end on SIGTERM; then, with the whole program as its entry builds it in this process,
// opening the settings hub, an edit until its draft is on disk (the 0.75 s wait for more edits included),
// the longest stretch of main-thread work while a draft and while a recovery snapshot are written,
// opening and closing every other sheet of the main window, and the Media Sync sheet until it has counted
// (the longest turn after its first paint, and from its counts' arrival until they are painted).
// Times are medians of several runs (the start-up the best of three).
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "library/views/MediaSyncView.h"
#include "platform/core/AtomicFile.h"
#include "settings/SettingsHub.h"
#include "shell/ShellRoot.h"
#include "shell/sheets/ShellSheets.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/GuiBench.h"
#include "support/LargeShow.h"
#include "support/MainThreadStall.h"
#include "support/ProgramHome.h"
#include "support/ProgramScene.h"

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;
using Sheet = ShellState::Sheet;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Turns the event loop until `done` (at most `limit` seconds); the longest turn, in seconds, or a negative
/// value when `done` never came. `last`, when given, gets the last turn (the one after which `done` held).
double longestTurnUntil(const std::function<bool()>& done, double limit = 60, double* last = nullptr) {
    const auto start = Clock::now();
    double longest = 0;
    while (!done()) {
        if (since(start) > limit) return -1;
        const auto t0 = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, since(t0));
        if (last) *last = since(t0);
        QThread::usleep(200);
    }
    return longest;
}

/// Counts the paint events a widget receives.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

/// When the working draft's meta record, written after the show, was last written.
std::filesystem::file_time_type draftWrittenAt() {
    std::error_code ec;
    return std::filesystem::last_write_time(ProjectDraft::workingDraftDir() / std::string(ProjectDraft::draftMetaFile),
                                            ec);
}

struct Figures {
    double startup = 0;     // the program launched until it says it is ready
    double sceneStart = 0;  // the program's scene built in this process
    double sigterm = 0;     // from SIGTERM until the program has ended
    double settings = 0;
    double editToDraft = 0;
    double edit = 0;
    double draftStall = 0;
    double snapshotStall = 0;
    std::map<std::string, double> sheets; // opening each sheet of the main window
    double syncCounts = 0;                // the Media Sync sheet opened until its counts are in
    double syncOpening = 0;               // the longest turn until the sheet has first painted
    double syncStall = 0;                 // the longest turn after it until the counts are in
    double syncArrival = 0;               // the longest turn from the counts' arrival until they are painted
};

using Home = bench::ProgramHome;

/// Launches the program until it says it is ready, then ends it with SIGTERM: both times, or false.
bool launch(const Home& home, double& ready, double& ended) {
    QProcess program;
    program.setProcessEnvironment(home.environment());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    const auto t0 = Clock::now();
    program.start(QStringLiteral(QV_PROGRAM), {});
    QByteArray out;
    while (!out.contains("Quorvales ready:")) {
        if (!program.waitForReadyRead(120000)) return false;
        out += program.readAllStandardOutput();
    }
    ready = since(t0);
    const auto t1 = Clock::now();
    program.terminate();
    if (!program.waitForFinished(60000)) return false;
    ended = since(t1);
    return program.exitStatus() == QProcess::NormalExit;
}

/// Opens a sheet of the main window through the store, as its menu item does, until its dialog is on
/// screen and painted, then closes it until it is gone: seconds for both, or a negative value when it did
/// not open.
double openAndCloseSheet(AppStore& store, ShellRoot& window, Sheet sheet) {
    const auto t0 = Clock::now();
    store.shell().setShown(sheet, true);
    QPointer<QDialog> dialog;
    if (longestTurnUntil(
            [&] {
                dialog = window.sheets()->dialog(sheet);
                return dialog && dialog->isVisible();
            },
            120) < 0)
        return -1;
    (void)dialog->grab();
    store.shell().setShown(sheet, false);
    longestTurnUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    });
    return since(t0);
}

bool measure(int pads, Figures& f) {
    Home home;
    const ShowSet show = bench::showOfPads(pads);
    const auto meta = ProjectDraft::Meta::of(show, std::nullopt, true, std::nullopt, std::nullopt, Date::now());
    const auto encoded = ProjectDraft::encodeBundle(meta, show);
    const auto encodedMeta = ProjectDraft::encodeMeta(meta);
    double ready = 0, ended = 0;
    // The working draft as the program leaves it at a quit: one run that restores the show and ends is not
    // timed, and its draft is the one every timed start finds.
    if (!encoded || !encodedMeta || !ProjectDraft::writeWorkingDraft(*encoded, *encodedMeta) ||
        !launch(home, ready, ended))
        return false;
    std::string bundle, metaBytes;
    const auto folder = ProjectDraft::workingDraftDir();
    if (!readWholeFile(folder / std::string(ProjectDraft::draftFile), bundle) ||
        !readWholeFile(folder / std::string(ProjectDraft::draftMetaFile), metaBytes))
        return false;

    f.startup = 1e9;
    for (int run = 0; run < 3; ++run) {
        if (!ProjectDraft::writeWorkingDraft(bundle, metaBytes) || !launch(home, ready, ended)) {
            std::fprintf(stderr, "the program with %d pads did not start and end\n", pads);
            return false;
        }
        f.startup = std::min(f.startup, ready);
        f.sigterm = std::max(f.sigterm, ended);
    }

    if (!ProjectDraft::writeWorkingDraft(bundle, metaBytes)) return false;
    bench::ProgramScene program;
    auto t0 = Clock::now();
    if (!program.start()) return false;
    f.sceneStart = since(t0);
    AppStore& store = program.store();
    ShellRoot& window = program.scene->mainWindow();
    if (store.document().show().padCount() != show.padCount()) {
        std::fprintf(stderr, "the draft of %d pads was not restored\n", pads);
        return false;
    }
    longestTurnUntil([] { return true; });

    // The settings hub as Ctrl+, opens it, painted once.
    std::vector<double> opens;
    for (int run = 0; run < 5; ++run) {
        t0 = Clock::now();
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
        store.shell().setShown(Sheet::showSetup, false);
        longestTurnUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !window.sheets()->dialog(Sheet::showSetup);
        });
    }
    f.settings = median(opens);

    // An edit until its draft is on disk; the longest stretch of main-thread work while the draft is written
    // (from half a second after the edit, once the edit's own repaint is over, until the draft is on disk).
    std::vector<Uuid> ids;
    for (const auto& pad : store.document().show().groups.front().pages.front().buttons)
        ids.push_back(pad.id);
    std::vector<double> toDraft, edits, stalls;
    for (int run = 0; run < 5; ++run) {
        const auto before = draftWrittenAt();
        t0 = Clock::now();
        store.editing().renameButton(ids[std::size_t(run)], "Edited " + std::to_string(run), std::nullopt, false);
        edits.push_back(since(t0));
        longestTurnUntil([&] { return since(t0) > 0.5; });
        const auto stall = bench::measureMainThreadStall([] {}, [&] { return draftWrittenAt() == before; });
        if (draftWrittenAt() == before) {
            std::fprintf(stderr, "the draft of %d pads was not written after an edit\n", pads);
            return false;
        }
        toDraft.push_back(since(t0));
        stalls.push_back(stall.worstMs / 1e3);
    }
    f.editToDraft = median(toDraft);
    f.edit = median(edits);
    f.draftStall = *std::max_element(stalls.begin(), stalls.end());

    // A recovery snapshot of a changed show (the timer's), from the call until it is on disk.
    stalls.clear();
    for (int run = 0; run < 3; ++run) {
        store.editing().renameButton(ids[std::size_t(run)], "Snapshot " + std::to_string(run), std::nullopt, false);
        t0 = Clock::now();
        longestTurnUntil([&] { return since(t0) > 0.2; }); // the edit's own repaint
        const auto before = store.files().lastRecoveryAt();
        const auto stall = bench::measureMainThreadStall([&] { store.files().writeRecoverySnapshot("timer"); },
                                                         [&] { return store.files().lastRecoveryAt() == before; });
        if (store.files().lastRecoveryAt() == before) {
            std::fprintf(stderr, "the snapshot of %d pads was not written\n", pads);
            return false;
        }
        stalls.push_back(stall.worstMs / 1e3);
    }
    f.snapshotStall = *std::max_element(stalls.begin(), stalls.end());

    // Every other sheet, with a pad selected for those that show one.
    const SoundButton first = store.document().show().groups.front().pages.front().buttons.front();
    store.playback().setSelectedButtonId(first.id);
    store.shell().setWaveformStudioButton(first);
    for (const auto& entry : ShellSheets::entries()) {
        if (entry.sheet == Sheet::showSetup) continue;
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            const double t = openAndCloseSheet(store, window, entry.sheet);
            if (t < 0) {
                std::fprintf(stderr, "the sheet \"%s\" did not open\n", entry.title);
                return false;
            }
            times.push_back(t);
        }
        f.sheets[entry.title] = median(times);
    }

    // The Media Sync sheet's counts come in from off the main thread: from opening it until every pad is
    // counted, the longest turn until its first paint and the longest after it, and the longest of the turn
    // in which they come in and those until its list has painted them.
    std::vector<double> counted, arrivals, openings;
    stalls.clear();
    for (int run = 0; run < 3; ++run) {
        t0 = Clock::now();
        store.shell().setShown(Sheet::showMissingMedia, true);
        libraryviews::MediaSyncView* view = nullptr;
        longestTurnUntil([&] {
            QDialog* dialog = window.sheets()->dialog(Sheet::showMissingMedia);
            view = dialog && dialog->isVisible() ? dialog->findChild<libraryviews::MediaSyncView*>() : nullptr;
            return view != nullptr;
        });
        // The sheet's first paint (and whatever of the board repaints behind it) is the cost of opening a
        // window, the same at any show size and timed with the other sheets: counting starts after it.
        PaintCount firstPaint;
        if (view) view->installEventFilter(&firstPaint);
        openings.push_back(view ? longestTurnUntil([&] { return firstPaint.paints > 0; }) : -1);
        if (view) view->removeEventFilter(&firstPaint);
        PaintCount painted;
        if (view) view->list()->viewport()->installEventFilter(&painted);
        double arrival = 0;
        const double longest = view ? longestTurnUntil([&] { return view->counts().all == pads; }, 60, &arrival) : -1;
        if (longest < 0 || openings.back() < 0) {
            std::fprintf(stderr, "the Media Sync sheet did not paint or did not count %d pads\n", pads);
            return false;
        }
        counted.push_back(since(t0));
        stalls.push_back(longest);
        const int paintsBefore = painted.paints;
        arrivals.push_back(std::max(arrival, longestTurnUntil([&] { return painted.paints > paintsBefore; })));
        view->list()->viewport()->removeEventFilter(&painted);
        store.shell().setShown(Sheet::showMissingMedia, false);
        longestTurnUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !window.sheets()->dialog(Sheet::showMissingMedia);
        });
    }
    f.syncCounts = median(counted);
    f.syncStall = *std::max_element(stalls.begin(), stalls.end());
    f.syncOpening = *std::max_element(openings.begin(), openings.end());
    f.syncArrival = *std::max_element(arrivals.begin(), arrivals.end());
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
    const auto row = [](const char* what, double a, double b) {
        std::printf("%-36s %10.2f %10.2f ms %8.2f x\n", what, a * 1e3, b * 1e3, b / a);
    };
    std::printf("%-36s %10s %10s\n", "", "100 pads", "max pads");
    row("start-up (program launched)", s.startup, l.startup);
    row("end on SIGTERM", s.sigterm, l.sigterm);
    row("start-up (scene in this process)", s.sceneStart, l.sceneStart);
    row("settings hub open", s.settings, l.settings);
    std::string worstSheet;
    double worst = 0;
    for (const auto& [title, seconds] : l.sheets) {
        row(("sheet open and closed: " + title).c_str(), s.sheets[title], seconds);
        if (seconds / s.sheets[title] > worst) worst = seconds / s.sheets[title], worstSheet = title;
    }
    row("edit until draft written", s.editToDraft, l.editToDraft);
    row("the edit itself", s.edit, l.edit);
    row("longest turn, draft", s.draftStall, l.draftStall);
    row("longest turn, snapshot", s.snapshotStall, l.snapshotStall);
    row("Media Sync open until counted", s.syncCounts, l.syncCounts);
    row("longest turn, Media Sync first paint", s.syncOpening, l.syncOpening);
    row("longest turn, Media Sync counting", s.syncStall, l.syncStall);
    row("longest turn, Media Sync counts in", s.syncArrival, l.syncArrival);
    std::printf("the slowest sheet against its 100-pad time: %s\n", worstSheet.c_str());
    std::printf("figure large_show_startup %.2f x target <=10\n", l.startup / s.startup);
    std::printf("figure large_show_settings_open %.2f x target <=10\n", l.settings / s.settings);
    std::printf("figure large_show_sheet_open_worst %.2f x target <=10\n", worst);
    std::printf("figure large_show_edit_to_draft %.2f x target <=10\n", l.editToDraft / s.editToDraft);
    std::printf("figure large_show_draft_stall %.2f ms target <=16\n", l.draftStall * 1e3);
    std::printf("figure large_show_snapshot_stall %.2f ms target <=16\n", l.snapshotStall * 1e3);
    std::printf("figure large_show_media_sync_counted %.2f x target <=10\n", l.syncCounts / s.syncCounts);
    std::printf("figure large_show_media_sync_stall %.2f ms target <=16\n", l.syncStall * 1e3);
    std::printf("figure large_show_media_sync_arrival_stall %.2f ms target <=16\n", l.syncArrival * 1e3);
    return 0;
}
