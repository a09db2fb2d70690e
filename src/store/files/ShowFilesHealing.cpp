// Bringing the store in line with a show just put into it, and repairing what older files or moved
// media left behind. The repairs change the show without history and without marking it dirty.
#include <cmath>
#include <map>
#include <vector>

#include "engine/waveform/WaveformAnalyzer.h"
#include "model/CueKind.h"
#include "model/UIPrefs.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/PcmBuffer.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

bool pageHasMedia(const SoundPage& page) {
    for (const auto& b : page.buttons)
        if (hasFile(b)) return true;
    return false;
}

// Absent text gives nullopt, so callers take the same fallback branch whenever no mode comes out.
std::optional<WorkspaceMode> workspaceFromText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return fromRawValue<WorkspaceMode>(*text);
}

std::optional<Uuid> uuidFrom(const std::optional<std::string>& text) {
    return text ? Uuid::parse(*text) : std::nullopt;
}

} // namespace

// The show's own mode wins. Without a usable one the default goes to the view and is then written
// into the show, so text that names no mode is overwritten here.
void ShowFiles::applyWorkspaceFromShowOrDefault() {
    if (auto mode = workspaceFromText(document_.show().workspaceMode)) {
        view_.setWorkspaceMode(*mode);
        return;
    }
    view_.setWorkspaceMode(UIPrefs::defaultWorkspaceMode());
    const std::string raw(rawValue(view_.workspaceMode()));
    // An edit is made just when the text differs, so a show that already names this mode is left
    // untouched.
    if (document_.show().workspaceMode != raw) document_.editShow([&](ShowSet& s) { s.workspaceMode = raw; });
}

// Run this after the show is in place: the group and page indices are checked against
// document_.show(). Each saved value is applied on its own, so a missing or unreadable one leaves
// the current state as it is and doesn't stop the rest.
void ShowFiles::applySessionUI(const std::optional<ProjectDraft::SessionUI>& ui) {
    if (!ui) {
        applyWorkspaceFromShowOrDefault();
        return;
    }
    if (auto mode = workspaceFromText(ui->workspaceMode))
        view_.setWorkspaceMode(*mode);
    else
        applyWorkspaceFromShowOrDefault();
    if (auto id = uuidFrom(ui->activeStackId)) stacks_.setActiveStackId(id);
    if (ui->stackPlayhead) stacks_.setStackPlayhead(*ui->stackPlayhead);
    if (auto id = uuidFrom(ui->selectedStackStepId)) stacks_.setSelectedStackStepId(id);
    if (auto id = uuidFrom(ui->selectedButtonId)) playback_.setSelectedButtonId(id);

    const auto groupCount = std::int64_t(document_.show().groups.size());
    const auto group = ui->selectedGroupIndex;
    const auto page = ui->selectedPageIndex;
    const bool groupValid = group && *group >= 0 && *group < groupCount;
    // When the saved group is out of range, the saved page is tried in the group the show already
    // selects. With 3 groups, saved group 5, saved page 1 and the show on group 2, target is 2 and
    // just that group's page changes.
    const auto target = groupValid ? *group : document_.show().selectedGroupIndex;
    // The show's own index may be out of range too, so target is tested again, and before groups
    // is indexed with it.
    const bool pageValid = page && target >= 0 && target < groupCount && *page >= 0 &&
                           *page < std::int64_t(document_.show().groups[std::size_t(target)].pages.size());
    if (!groupValid && !pageValid) return;
    // An index that failed its check counts as matching here, so the edit is skipped when every
    // valid one is already selected.
    if ((!groupValid || document_.show().selectedGroupIndex == *group) &&
        (!pageValid || document_.show().groups[std::size_t(target)].selectedPageIndex == *page))
        return;
    document_.editShow([&](ShowSet& s) {
        if (groupValid) s.selectedGroupIndex = *group;
        if (pageValid) s.groups[std::size_t(target)].selectedPageIndex = *page;
    });
}

// Works on a copy and puts it in place when at least one path was relinked. Returns the number
// relinked, or 0 with the show, draft and status line untouched.
int ShowFiles::healMediaPaths(bool announce) {
    ShowSet healed = document_.show();
    const int n = MediaIntegrity::healShowPaths(healed, projectLookup(), &stock_);
    if (n <= 0) return 0;
    document_.setSuppressDirty(true);
    document_.setShow(std::move(healed));
    document_.setSuppressDirty(false);
    flushDraftNow();
    if (announce) status_.set("Relinked " + std::to_string(n) + " media path" + (n == 1 ? "" : "s"));
    return n;
}

MediaIntegrity::ProjectLookup ShowFiles::projectLookup() const {
    if (!document_.setURL()) return {};
    return projectLookupFor(*document_.setURL());
}

// The lookup holds its own copy of the document path, so it can be kept and called after the
// argument is gone, as the restore does on the writer queue.
MediaIntegrity::ProjectLookup ShowFiles::projectLookupFor(const std::filesystem::path& document) {
    return [document](const std::string& stored) -> std::optional<std::string> {
        return ProjectPackage::resolvePath(stored, document);
    };
}

// Takes the session from the show, else from the sidecar beside a saved project, else keeps the
// one the store holds. Pass clipPathsResolved as true when the show's clip paths are already
// absolute, which skips that pass.
void ShowFiles::hydrateMiniDawFromShow(bool clipPathsResolved) {
    if (!document_.show().miniDawSession) {
        if (document_.setURL())
            if (auto sidecar = ProjectPackage::loadMiniDawSessionSidecar(*document_.setURL(),
                                                                         MediaIntegrity::resolverForOnePass())) {
                // The show gets a copy first and the store takes the original by move; the other
                // way round, the show would be given a moved-from session.
                document_.editShow([&](ShowSet& s) { s.miniDawSession = *sidecar; });
                document_.setMiniDawSession(std::move(*sidecar));
                return;
            }
        auto session = document_.miniDawSession();
        session.ensureFourTracks();
        document_.setMiniDawSession(std::move(session));
        return;
    }
    MiniDawSession session = *document_.show().miniDawSession;
    if (document_.setURL() && !clipPathsResolved) {
        // The show's own copy takes the absolute clip paths; the store's copy also gets four tracks.
        MiniDawSession absolute = session;
        ProjectPackage::absolutizeMiniDawPaths(absolute, *document_.setURL(), MediaIntegrity::resolverForOnePass());
        // Compared before the tracks are filled up, so added tracks don't count as a change and
        // don't reach the show.
        if (!(absolute == session)) document_.editShow([&](ShowSet& s) { s.miniDawSession = absolute; });
        session = std::move(absolute);
    }
    session.ensureFourTracks();
    document_.setMiniDawSession(std::move(session));
}

// Keeps the current selection if its page holds media. Otherwise it selects the first page that
// does, going group by group: if group 0 has none and group 1 has some on page 2, the selection
// becomes group 1, page 2. With no media at all it falls back to the first group and page.
void ShowFiles::ensureWorkingBoardSelection() {
    const auto& groups = document_.show().groups;
    const auto gi = document_.show().selectedGroupIndex;
    if (gi >= 0 && gi < std::int64_t(groups.size())) {
        const auto& g = groups[std::size_t(gi)];
        if (g.selectedPageIndex >= 0 && g.selectedPageIndex < std::int64_t(g.pages.size()) &&
            pageHasMedia(g.pages[std::size_t(g.selectedPageIndex)]))
            return;
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t p = 0; p < groups[g].pages.size(); ++p)
            if (pageHasMedia(groups[g].pages[p])) {
                document_.editShow([&](ShowSet& s) {
                    s.selectedGroupIndex = std::int64_t(g);
                    s.groups[g].selectedPageIndex = std::int64_t(p);
                });
                return;
            }
    if (groups.empty()) return;
    if (document_.show().selectedGroupIndex == 0 && (groups[0].pages.empty() || groups[0].selectedPageIndex == 0))
        return;
    document_.editShow([](ShowSet& s) {
        s.selectedGroupIndex = 0;
        if (!s.groups[0].pages.empty()) s.groups[0].selectedPageIndex = 0;
    });
}

// Compares each stock pad's length and marks with the measured length of its file and moves those
// that disagree to the file's end. Returns the number of pads changed; a pad whose length and mark
// both move counts once.
int ShowFiles::healTruncatedStockMarks() {
    ShowSet copy = document_.show();
    int changed = 0;
    // The demo places one stock file on several pads: each file is measured once.
    std::map<std::string, double> fileSeconds;
    const auto resolve = MediaIntegrity::resolverForOnePass();
    for (auto& group : copy.groups)
        for (auto& page : group.pages)
            for (auto& pad : page.buttons) {
                if (!playsAudio(pad.kind) || !hasFile(pad)) continue;
                const std::string& stored = *pad.filePath;
                // Stock-pack pads only (the pack's folder, or the older "StockSFX" one); the text test first
                // spares thousands of other pads the folder look-ups.
                if (stored.find(StockSFX::kFolder) == std::string::npos &&
                    stored.find(StockSFX::kLegacyFolder) == std::string::npos)
                    continue;
                if (!StockSFX::isBuiltInDemoPath(stored)) continue;
                const std::string path = resolve(stored).value_or(stored);
                auto known = fileSeconds.find(path);
                if (known == fileSeconds.end())
                    known = fileSeconds.emplace(path, WaveformAnalyzer::duration(path)).first;
                const double F = known->second;
                // Written as a negation so that NaN is skipped too. A length of 0 let through
                // would set the pad's duration to 0.
                if (!(F > 0.05)) continue;
                const double D = pad.duration;
                const auto M = pad.markOut;
                const double I = pad.markIn;
                const bool durationMoves = std::fabs(D - F) > 0.02;
                bool markMoves = false;
                if (!M)
                    markMoves = std::fabs(D - F) > 0.05;
                else if (*M > F + 0.02)
                    markMoves = true;
                else if (I < 0.05) {
                    // An out mark at the old end follows the file: D 4, M 3.9 and F 6 move it to
                    // 6. One well inside, such as M 3 with D and F 6, moves just when sound
                    // follows it. A pad whose in mark is 0.05 or later keeps an out mark that lies
                    // within the file.
                    if ((std::fabs(*M - D) < 0.2 || *M >= D - 0.08) && std::fabs(*M - F) > 0.05)
                        markMoves = true;
                    else if (F > *M + 0.15 && fileHasEnergy(*M, path, F))
                        markMoves = true;
                }
                if (!durationMoves && !markMoves) continue;
                if (durationMoves) pad.duration = F;
                if (markMoves) pad.markOut = F;
                // A pad whose times were right has been skipped by now and keeps its stored path,
                // even if the file was found elsewhere.
                if (path != stored) pad.filePath = path;
                ++changed;
            }
    if (changed == 0) return 0;
    document_.setSuppressDirty(true);
    document_.setShow(std::move(copy));
    document_.setSuppressDirty(false);
    flushDraftNow();
    playback_.nowPlaying().forgetBroadcastPeaksFile();
    playback_.nowPlaying().refreshBroadcastWaveform();
    return changed;
}

void ShowFiles::ensureStacksExist() { stacks_.ensureStacksExist(); }

// Tells whether the file is still audible after the given second, judged from up to two seconds of
// its first channel. A file that can't be opened counts as silent.
bool ShowFiles::fileHasEnergy(double after, const std::string& path, double fileDur) {
    if (!(fileDur > after + 0.2)) return false;
    auto file = audio::AudioFile::openForReading(path);
    if (!file) return false;
    const double rate = file->processingFormat().sampleRate();
    const int channels = file->processingFormat().channelCount();
    const auto start = std::int64_t(std::llround(after * rate));
    const auto want = std::min<std::int64_t>(std::int64_t(2.0 * rate), file->length() - start);
    // Also stops a negative count, when the start lies past the last frame, before it is used as a
    // buffer size.
    if (want < 65) return false;
    std::vector<std::vector<float>> planes(std::size_t(channels), std::vector<float>(std::size_t(want), 0.0f));
    std::vector<float*> dest;
    for (auto& p : planes)
        dest.push_back(p.data());
    const auto got = file->readFrames(start, dest.data(), want);
    if (got < 65) return false;
    // Thins long reads: 88200 frames give a stride of 22 and about 4000 samples. Below 8000 frames
    // every sample is read.
    const auto stride = got < 4000 ? 1 : got / 4000;
    double peak = 0, sum = 0;
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < got; i += stride) {
        const double m = std::fabs(planes[0][std::size_t(i)]);
        peak = std::max(peak, m);
        sum += m;
        ++count;
    }
    // Both limits must be passed: a lone click of 0.5 among 4000 silent samples has the peak but a
    // mean of 0.000125, and a steady 0.05 has the mean but not the peak.
    return count > 0 && peak > 0.08 && sum / double(count) > 0.012;
}

} // namespace qv
