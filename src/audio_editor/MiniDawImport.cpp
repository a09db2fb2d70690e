#include "audio_editor/MiniDawImport.h"

#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/core/MiniDawPreview.h"
#include "store/media/MediaFiles.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace fs = std::filesystem;

namespace {

constexpr double kDayLimit = 86400;
constexpr double kMinClip = 0.1;
constexpr double kUnreadableLength = 2.0;
/// A length within this of the placed one was not changed by the operator.
constexpr double kLengthTolerance = 0.05;

} // namespace

MiniDawImport& MiniDawImport::of(MiniDawEditorState& state) {
    if (auto* existing = state.findChild<MiniDawImport*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new MiniDawImport(state, &state);
}

MiniDawImport::MiniDawImport(MiniDawEditorState& state, QObject* parent)
    : QObject(parent ? parent : &state), importer(&MiniDawMedia::importMediaAsync), state_(state) {}

const std::set<std::string>& MiniDawImport::mediaExtensions() {
    static const std::set<std::string> extensions{"mp3",  "wav",  "aiff", "aif",  "m4a", "caf", "flac", "aac",
                                                  "ogg",  "wma",  "opus", "mp4",  "mov", "m4v", "avi",  "mkv",
                                                  "webm", "mpeg", "mpg",  "m2ts", "mts", "3gp"};
    return extensions;
}

bool MiniDawImport::isMediaFile(const fs::path& file) {
    const std::string ext = lowerExtension(file);
    return ext.empty() || mediaExtensions().count(ext) != 0;
}

double MiniDawImport::quickDuration(const std::string& path) const {
    const double seconds = state_.store.services.live().duration(path);
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void MiniDawImport::importAudio(MediaFileChooser& chooser) {
    const auto files = chooser.chooseMedia(kChooserMessage, mediaExtensions());
    if (files.empty()) return;
    // The selected channel; with none (or one that is gone) the first, which becomes selected.
    const auto& tracks = state_.session().tracks;
    int trackIndex = 0;
    const auto selected = state_.selectedTrackId
                              ? std::find_if(tracks.begin(), tracks.end(),
                                             [&](const MiniDawTrack& t) { return t.id == *state_.selectedTrackId; })
                              : tracks.end();
    if (selected != tracks.end()) {
        trackIndex = int(selected - tracks.begin());
    } else if (!tracks.empty()) {
        state_.selectedTrackId = tracks.front().id;
    }
    addFiles(files, trackIndex, std::max(state_.preview().playhead(), 0.0));
}

void MiniDawImport::addFiles(const std::vector<fs::path>& files, int trackIndex, double at) {
    if (files.empty()) {
        state_.statusLocal = "Drop had no files";
        state_.touch();
        return;
    }
    // One step for the whole batch, taken by the first file placed, and none when nothing was placed.
    const std::string label = files.size() == 1 ? std::string("Audio Editor · import")
                                                : "Audio Editor · import " + std::to_string(files.size()) + " files";
    double cursor = std::max(at, 0.0);
    int placed = 0;
    for (const auto& file : files) {
        const auto clip = place(file, trackIndex, cursor, std::nullopt, 0, std::nullopt,
                                placed == 0 ? std::optional<std::string>(label) : std::nullopt);
        if (!clip) continue;
        ++placed;
        cursor = clip->end;
    }
    if (placed == 0) {
        state_.statusLocal = "Could not place dropped files";
    } else {
        if (state_.layout.warmPreviewMedia) state_.layout.warmPreviewMedia();
        if (state_.layout.warmWaveformOverviews) state_.layout.warmWaveformOverviews();
        state_.statusLocal = "Placed " + std::to_string(placed) + " · media warming…";
    }
    state_.touch();
}

std::optional<Uuid> MiniDawImport::placeClipImmediately(const fs::path& file, int trackIndex, double at,
                                                        const std::optional<std::string>& displayName,
                                                        double sourceOffset, std::optional<double> durationHint,
                                                        bool registerUndo) {
    const auto clip = place(file, trackIndex, at, displayName, sourceOffset, durationHint,
                            registerUndo ? std::optional<std::string>("Audio Editor · place clip") : std::nullopt);
    if (!clip) return std::nullopt;
    return clip->clipId;
}

std::optional<MiniDawImport::Placed> MiniDawImport::place(const fs::path& file, int trackIndex, double at,
                                                          const std::optional<std::string>& displayName,
                                                          double sourceOffset, std::optional<double> durationHint,
                                                          const std::optional<std::string>& undoLabel) {
    if (trackIndex < 0 || trackIndex >= int(state_.session().tracks.size())) return std::nullopt;
    if (!isMediaFile(file)) {
        state_.statusLocal = "Not media · " + file.filename().string();
        state_.touch();
        return std::nullopt;
    }
    if (undoLabel) state_.beginEdit(*undoLabel);
    MiniDawClip clip;
    clip.filePath = file.string();
    const std::string title = displayName ? asciiTrimmed(*displayName) : std::string();
    clip.name = title.empty() ? file.stem().string() : title;
    clip.timelineStart = std::isfinite(at) ? std::clamp(at, 0.0, kDayLimit) : 0.0;
    clip.sourceOffset = std::isfinite(sourceOffset) ? std::max(sourceOffset, 0.0) : 0.0;
    // The length the follow-up compares against, before the shortest-clip floor.
    double chosen = kUnreadableLength;
    if (durationHint && std::isfinite(*durationHint) && *durationHint > 0.05) {
        chosen = *durationHint;
    } else if (const double quick = quickDuration(clip.filePath); quick > 0) {
        chosen = std::max(quick - clip.sourceOffset, kMinClip);
    }
    clip.duration = std::max(chosen, kMinClip);

    MiniDawSession session = state_.session();
    auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    clips.push_back(clip);
    std::stable_sort(clips.begin(), clips.end(),
                     [](const MiniDawClip& a, const MiniDawClip& b) { return a.timelineStart < b.timelineStart; });
    state_.selectedClipId = clip.id;
    state_.selectedTrackId = session.tracks[std::size_t(trackIndex)].id;
    // Grow the canvas a minute past the new clip.
    const double end = clip.end();
    const double wanted = end < kDayLimit ? std::max(end, 0.0) + 60 : kDayLimit + 60;
    if (wanted > session.fixedLength.value_or(20.0)) {
        session.fixedLength = std::min(wanted, kDayLimit);
        session.modifiedAt = Date::now();
    }
    session.expandCanvasIfNeeded();
    session.modifiedAt = Date::now();
    state_.setSession(std::move(session));
    state_.touch();

    startFollowUp(file, trackIndex, clip.id, chosen, clip.name);
    return Placed{clip.id, end};
}

void MiniDawImport::startFollowUp(const fs::path& file, int trackIndex, const Uuid& clipId, double placedDuration,
                                  const std::string& clipName) {
    QFuture<MiniDawMedia::ImportResult> future = importer(file, state_.store.document.setURL());
    ++pending_;
    // Taken by this object: a result that arrives after the editor went is dropped with it.
    whenEnded(std::move(future), this, [=, this](const QFuture<MiniDawMedia::ImportResult>& done) {
        --pending_;
        if (!done.isCanceled() && done.resultCount() > 0) {
            applyResult(done.result(), trackIndex, clipId, placedDuration, clipName);
        }
        emit importSettled(clipId);
    });
}

void MiniDawImport::applyResult(const MiniDawMedia::ImportResult& result, int trackIndex, const Uuid& clipId,
                                double placedDuration, const std::string& clipName) {
    MiniDawSession session = state_.session();
    MiniDawClip* clip = session.findClip(trackIndex, clipId);
    if (!clip) return; // deleted, or moved away, while it was imported
    if (!result.url) {
        if (result.failureMessage) {
            state_.statusLocal = *result.failureMessage;
            state_.touch();
        }
        return;
    }
    clip->filePath = result.url->string();
    if (!clip->filePath.empty()) {
        // The real length, unless the operator has changed the clip's meanwhile.
        const double seconds = quickDuration(clip->filePath);
        if (seconds > 0.05 && std::abs(clip->duration - placedDuration) < kLengthTolerance)
            clip->duration = std::max(seconds - clip->sourceOffset, kMinClip);
    }
    session.modifiedAt = Date::now();
    state_.setSession(std::move(session));
    if (result.extractedAudio) state_.statusLocal = "Audio ready · " + clipName;
    state_.touch();
}

std::optional<std::string> MiniDawImport::resolveAudioPath(const std::optional<std::string>& path) const {
    if (!path || path->empty()) return std::nullopt;
    if (auto found = MediaIntegrity::resolvedPath(*path); found && isRegularFile(*found)) return found;
    if (isRegularFile(*path)) return *path;
    if (const auto& document = state_.store.document.setURL()) {
        if (auto found = ProjectPackage::resolvePath(*path, *document); found && isRegularFile(*found)) return found;
    }
    return std::nullopt;
}

} // namespace qv::audioeditor
