/*
 * Carries out the header and transport bar actions by reading the session and preview through the
 * shared editor state, acting on them, and calling touch() where status or view fields changed.
 * Audio comes in as a pipeline: the show's pads and stack steps become items without touching a
 * disk, then checkSources and placeSource look the files up off the main thread with one common
 * resolver and search. Those jobs work on copies of the hooks and item data, and their answers
 * return through an owner object. Zoom and fit write the zoom fields directly, or pass the request
 * to a hook.
 */
#include "audio_editor/MiniDawTransport.h"

#include "audio_editor/MiniDawEditorState.h"
#include "model/CueKind.h"
#include "model/ShowSet.h"
#include "platform/core/OffMainThread.h"
#include "shell/theme/TimeText.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/core/MiniDawPreview.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace qv::audioeditor {

namespace {

bool fileExists(const std::string& path) {
    // The error code overload keeps an unreachable or forbidden path from throwing; such a path
    // counts as absent, and so does a folder.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

/// A path on the share a stored path's file lies on, told from the path alone.
std::string onShare(const std::string& path, const std::optional<std::filesystem::path>& show) {
    // Without a saved show there is no folder to resolve against, so the stored path stands as it
    // is.
    return show ? ProjectPackage::absoluteMediaPath(path, *show).string() : path;
}

/// The file for a source's path: the one the resolver finds, else the path itself where a file is there.
/// Asks the disk.
template <class Resolver>
std::optional<std::string> findSource(const Resolver& resolve, const std::string& path,
                                      const std::optional<std::filesystem::path>& show) {
    // An empty path ends here and never reaches the resolver, which may be a hook.
    if (path.empty()) return std::nullopt;
    if (auto found = resolve(path, show)) return found;
    if (fileExists(path)) return path;
    return std::nullopt;
}

/// `text`, or "text (2)", "text (3)" … when `taken` holds it already; the result joins `taken`.
std::string uniqueAmong(std::vector<std::string>& taken, const std::string& text) {
    // The number is always appended to the original text, never to an earlier attempt: with
    // "Siren" and "Siren (2)" taken, a further "Siren" becomes "Siren (3)", not "Siren (2) (3)".
    std::string unique = text;
    for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n)
        unique = text + " (" + std::to_string(n) + ")";
    taken.push_back(unique);
    return unique;
}

} // namespace

MiniDawTransport::MiniDawTransport(MiniDawEditorState& state) : state_(state) {}

// ---- Transport -------------------------------------------------------------------------------------------

void MiniDawTransport::playFromExportIn() {
    const MiniDawSession& session = state_.session();
    MiniDawPreview& preview = state_.preview();
    // The marks may lie in either order, hence the smaller one. Whether play() succeeded is read
    // back from isPlaying(), and on failure the preview's own note takes precedence over the
    // general text.
    preview.play(session, std::min(session.effectiveExportIn(), session.effectiveExportOut()));
    if (preview.isPlaying()) {
        state_.statusLocal = "Preview · export start";
    } else {
        const std::string note = preview.transportNote();
        state_.statusLocal = note.empty() ? "Nothing to play from export In" : note;
    }
    state_.touch();
}

void MiniDawTransport::togglePlayback() {
    if (hooks.toggleSpacePlayback) hooks.toggleSpacePlayback();
}

void MiniDawTransport::toggleLoop() {
    // The flag is flipped before the hook is asked, because the hook reports a span only while
    // Loop is on. Without a hook or a selection the span is empty and the preview's looping is
    // switched off, while loopSelection keeps its new value.
    state_.loopSelection = !state_.loopSelection;
    const auto span =
        state_.loopSelection && hooks.selectionLoopSpan ? hooks.selectionLoopSpan() : std::nullopt;
    MiniDawPreview& preview = state_.preview();
    if (span) {
        // Stopped: Loop is armed for the next Space; playing: the selection takes over at once.
        if (preview.isPlaying()) {
            preview.play(state_.session(), span->first, span->second, true);
            state_.statusLocal = "Loop · " + formatTimeMinutes(span->first) + "–" + formatTimeMinutes(span->second);
        }
    } else {
        preview.setLoopEnabled(false);
    }
    state_.touch();
}

void MiniDawTransport::stopToExportIn() {
    const MiniDawSession& session = state_.session();
    // The playhead is set after the stop, so the export start is the last position written.
    state_.preview().stop();
    state_.preview().setPlayhead(std::min(session.effectiveExportIn(), session.effectiveExportOut()));
    state_.touch();
}

void MiniDawTransport::fades() {
    if (hooks.performCmdF) hooks.performCmdF();
}

void MiniDawTransport::setDrawEnvelopeMode(bool on) {
    if (state_.drawEnvelopeMode == on) return;
    state_.drawEnvelopeMode = on;
    state_.touch();
}

// ---- Bringing audio in -----------------------------------------------------------------------------------

int MiniDawTransport::trackIndex() const {
    // The fallback returns 0 both for no match and for a session without tracks, so the result
    // alone does not prove that the channel exists.
    if (hooks.resolvedTrackIndex) return hooks.resolvedTrackIndex();
    const auto& tracks = state_.session().tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (state_.selectedTrackId && tracks[i].id == *state_.selectedTrackId) return int(i);
    return 0;
}

double MiniDawTransport::playheadForPlacement() const { return std::max(state_.preview().playhead(), 0.0); }

MiniDawTransport::Resolver MiniDawTransport::resolver() const {
    // The resolver is returned by value so that a job can own it on another thread; the fallback
    // captures nothing and therefore reads no editor state there. A looked-up path counts only if
    // a regular file is really at it.
    if (hooks.resolveAudioPath) return hooks.resolveAudioPath;
    return [](const std::optional<std::string>& path, const std::optional<std::filesystem::path>& show) {
        auto found = ProjectPackage::resolvePath(path, show, MediaIntegrity::resolvedPath);
        return found && fileExists(*found) ? found : std::nullopt;
    };
}

void MiniDawTransport::importAudio() {
    // With nobody to take the files the panel is not even opened.
    if (!hooks.addFiles) return;
    StoreFilePanel panel;
    panel.title = "Import media with audio (mp3, wav, mp4, mov…) at the playhead";
    panel.prompt = "Import";
    const auto chosen = state_.store.services.prompter().openFiles(panel);
    if (!chosen) return;
    std::vector<std::string> paths;
    paths.reserve(chosen->size());
    for (const auto& file : *chosen) paths.push_back(file.string());
    // Channel and playhead are read once the panel has closed, so a cancelled choice asks for
    // neither and the files go to where both stand at that moment.
    const int track = trackIndex();
    hooks.addFiles(paths, track, playheadForPlacement());
}

AudioSourceItem MiniDawTransport::itemFor(const Uuid& id, std::string title, const std::string& path, double markIn,
                                          std::optional<double> markOut, double duration) const {
    // Without an Out mark the clip runs to the pad's duration: In 2 and duration 10 give offset 2
    // and length 8. An unknown duration of 0 gives end 2 and length 0. Lengths up to 0.05 s, and
    // an Out mark before the In mark, leave the item's duration empty.
    const double end = markOut.value_or(std::max(duration, markIn));
    const double length = std::max(end - markIn, 0.0);
    AudioSourceItem item;
    item.id = id;
    item.title = std::move(title);
    item.path = path;
    item.sourceOffset = std::max(markIn, 0.0);
    if (length > 0.05) item.duration = length;
    return item;
}

std::vector<AudioSourceItem> MiniDawTransport::boardAudioPads() const {
    std::vector<AudioSourceItem> items;
    // Flattening drops the numbered menu texts, so two pads called "Siren" both keep that plain
    // title here.
    for (const AudioSourcePage& page : boardAudioPages())
        for (const auto& entry : page.entries) items.push_back(entry.second);
    return items;
}

std::vector<AudioSourcePage> MiniDawTransport::boardAudioPages() const {
    std::vector<AudioSourcePage> pages;
    std::vector<std::string> boardNames;
    const auto& boards = state_.store.document.show().groups;
    for (const auto& board : boards) {
        std::vector<AudioSourcePage> ofBoard;
        std::vector<std::string> pageNames;
        std::size_t pageNumber = 0;
        for (const auto& page : board.pages) {
            // Pages that end up left out are counted too, so an unnamed third page is called "Page
            // 3" even when the second holds no audio. In the same way onlyBoard and onlyPage look
            // at the whole show, not at what is listed.
            ++pageNumber;
            AudioSourcePage listed;
            listed.onlyBoard = boards.size() == 1;
            listed.onlyPage = board.pages.size() == 1;
            std::vector<std::string> titles;
            for (const auto& pad : page.buttons) {
                if (!carriesMedia(pad.kind) || !pad.filePath || pad.filePath->empty()) continue;
                const std::string& path = *pad.filePath;
                AudioSourceItem item = itemFor(pad.id, pad.title.empty() ? stem(path) : pad.title, path, pad.markIn,
                                               pad.markOut, pad.duration);
                // uniqueAmong returns its own string before the pair is built, so the title is
                // read before the item is moved from. The item keeps the plain title for the clip
                // name.
                listed.entries.emplace_back(uniqueAmong(titles, item.title), std::move(item));
            }
            // Names are claimed only after this test, so an omitted page does not push a listed
            // one of the same name to "(2)". Boards follow the same rule below.
            if (listed.entries.empty()) continue;
            listed.page = uniqueAmong(pageNames, page.name.empty() ? "Page " + std::to_string(pageNumber) : page.name);
            ofBoard.push_back(std::move(listed));
        }
        if (ofBoard.empty()) continue;
        const std::string name = uniqueAmong(boardNames, board.name.empty() ? "Board " + board.letter : board.name);
        for (auto& listed : ofBoard) {
            listed.board = name;
            pages.push_back(std::move(listed));
        }
    }
    return pages;
}

std::vector<AudioSourceItem> MiniDawTransport::stackAudioPads() const {
    std::vector<AudioSourceItem> items;
    const ShowSet& show = state_.store.document.show();
    if (!show.stacks) return items;
    std::vector<Uuid> listed;
    for (const auto& stack : *show.stacks) {
        for (const auto& step : stack.steps) {
            if (!step.buttonId) continue;
            const auto pad = show.button(*step.buttonId);
            // A step can point to a pad that is no longer found in the show; it is skipped like
            // one without media.
            if (!pad || !carriesMedia(pad->kind) || !pad->filePath || pad->filePath->empty()) continue;
            const std::string& path = *pad->filePath;
            // Duplicates are told by the step's id, not the pad's, so one pad used by two steps is
            // listed twice, each time under its own step title.
            if (std::find(listed.begin(), listed.end(), step.id) != listed.end()) continue;
            listed.push_back(step.id);
            const std::string stepTitle = !step.title.empty() ? step.title : !pad->title.empty() ? pad->title : stem(path);
            items.push_back(itemFor(step.id, stack.name + " · " + stepTitle, path, pad->markIn, pad->markOut,
                                    pad->duration));
        }
    }
    return items;
}

void MiniDawTransport::checkSources(const std::vector<AudioSourceItem>& items, QObject* owner,
                                    SourceAnswer answer) const {
    const auto show = state_.store.document.setURL();
    // The share of a path is told from the path alone, so grouping the items asks no disk.
    struct Asked {
        std::string at; // a path on the share
        std::vector<std::pair<std::size_t, std::string>> items;
    };
    // Items are grouped by share and keep their index in the caller's list, since the answers
    // arrive share by share and not in list order. An empty list starts no job, so the answer
    // function is then never called.
    std::map<std::string, Asked> shares;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string at = onShare(items[i].path, show);
        Asked& asked = shares[ShareWork::shareFor(at)];
        // The first path stands for the whole group when the job is assigned to its share.
        if (asked.at.empty()) asked.at = at;
        asked.items.emplace_back(i, items[i].path);
    }
    using Found = std::vector<std::pair<std::size_t, std::optional<std::string>>>;
    for (auto& [share, asked] : shares)
        offMainThreadFor(
            asked.at, owner,
            [resolve = resolver(), items = std::move(asked.items), show] {
                Found found;
                for (const auto& [index, path] : items)
                    found.emplace_back(index, findSource(resolve, path, show));
                return found;
            },
            [answer](Found found) {
                for (auto& [index, file] : found)
                    answer(index, std::move(file));
            });
}

void MiniDawTransport::placeSource(const AudioSourceItem& item) {
    // Whether the file is still there is asked on its share's threads: the press never waits on a disk.
    // The channel and the playhead are those of the press.
    const int track = trackIndex();
    // The job's functions capture the state, a copy of the placement hook and the item, but not
    // this object. The state is also the owner passed to the job.
    const double at = playheadForPlacement();
    MiniDawEditorState* state = &state_;
    const auto show = state_.store.document.setURL();
    offMainThreadFor(
        onShare(item.path, show), state,
        [resolve = resolver(), path = item.path, show] {
            return findSource(resolve, path, show);
        },
        [state, place = hooks.placeClip, item, track, at](std::optional<std::string> found) {
            if (!found) {
                state->statusLocal = "Missing file · " + item.title;
                state->touch();
                return;
            }
            // The clip gets the path that was found, which can differ from the stored one, while
            // title, offset and length come from the item.
            if (place) place({*found, track, at, item.title, item.sourceOffset, item.duration});
        },
        ShareWork::kUrgent);
}

// ---- Zoom ------------------------------------------------------------------------------------------------

void MiniDawTransport::setZoomKnob(double value) {
    // The knob takes the raw request first, and a connected hook decides what follows. Without
    // one, knob and scale are set together to the clamped value: 5000 ends as 1000 in both.
    state_.zoomKnob = value;
    if (hooks.noteZoomAbsolute) {
        hooks.noteZoomAbsolute(value);
    } else {
        state_.pixelsPerSecond = state_.zoomKnob = std::clamp(value, kMinZoom, kMaxZoom);
    }
    state_.touch();
}

void MiniDawTransport::fitTimelineToViewport() {
    // A viewport narrower than 120, such as one not yet laid out, counts as 120 so that the scale
    // does not collapse.
    const double w = std::max(state_.timelineViewportW, 120.0);
    const double timeline = state_.timelineSeconds();
    double lo = 0;
    double hi = std::max(timeline, 1.0);
    if (const auto& sel = state_.editSelection) {
        const double a = std::min(sel->a, sel->b);
        const double b = std::max(sel->a, sel->b);
        // The selection's ends may be reversed, hence a and b. A selection of 0.015 s to 0.05 s is
        // widened to 0.05 s: 10 to 10.02 is fitted as 10 to 10.05.
        if (b - a >= 0.015) {
            lo = a;
            hi = std::max(b, a + 0.05);
        }
    }
    // A selection from 10 to 30 in a width of 800 gives 40 px/s and a focus time of 20.
    const double pps = std::clamp(w / std::max(hi - lo, 0.05), kMinZoom, kMaxZoom);
    state_.pixelsPerSecond = pps;
    state_.zoomKnob = pps;
    state_.zoomFocusTime = (lo + hi) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "Fit · %.2f px/s", pps);
    state_.statusLocal = text;
    state_.touch();
    if (!hooks.scrollTimelineTo) return;
    // After the new zoom is laid out, so the content is already as wide as the offset needs.
    const double x = std::clamp(lo * pps - 24, 0.0, std::max(timeline * pps, w) - w);
    QMetaObject::invokeMethod(&state_, [scroll = hooks.scrollTimelineTo, x] { scroll(x); }, Qt::QueuedConnection);
}

// ---- Header ----------------------------------------------------------------------------------------------

void MiniDawTransport::renameMix(const std::string& name) {
    // An unchanged name stops here, so setSession is not called for it.
    if (state_.session().name == name) return;
    MiniDawSession renamed = state_.session();
    renamed.name = name;
    state_.setSession(std::move(renamed));
}

void MiniDawTransport::setMixNameFocused(bool focused) {
    state_.mixNameFocused = focused;
    // The two flags are kept opposite: transport keys are off while the name field has the focus,
    // so typing a space there stays text.
    state_.transportKeyboardActive = !focused;
    state_.touch();
}

void MiniDawTransport::undo() { state_.store.document.undo(); }

void MiniDawTransport::showUndoHistory() {
    state_.store.shell.setShown(ShellState::Sheet::showUndoHistory, true);
    state_.store.document.refreshUndoPublished();
}

void MiniDawTransport::close() {
    // The session is stored before the sheet is hidden, so whatever reacts to the closing finds it
    // already saved.
    state_.store.editing.persistMiniDawSession(state_.session(), "close");
    state_.store.shell.setShown(ShellState::Sheet::showMiniDaw, false);
}

} // namespace qv::audioeditor
