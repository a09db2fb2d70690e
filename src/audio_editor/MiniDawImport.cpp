/*
 * Turns files into clips on a channel of the editor's session, then corrects each placed clip in
 * the background. A request queues in whenMeasured, gets its header lengths from a worker, and
 * passes through judge, which asks per file whether its sound is usable. placeMeasured then runs
 * the ready requests from the front of the queue, so a slow file holds back later requests instead
 * of being overtaken. place edits a copy of the session, stores it and hands over to
 * startFollowUp, whose result applyResult writes to the clip with that id. The callbacks share
 * waiting_ and pending_ without a lock, relying on the main thread.
 */
#include "audio_editor/MiniDawImport.h"

#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/core/MediaFiles.h"
#include "store/core/MiniDawPreview.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace fs = std::filesystem;

namespace {

// In seconds: the latest start a clip can be given and the longest canvas that placing one sets.
constexpr double kDayLimit = 86400;
constexpr double kMinClip = 0.1;
// Stands in when neither a usable hint nor a header gives a length; the follow-up replaces it once
// the imported file's length is read.
constexpr double kUnreadableLength = 2.0;
/// A length within this of the placed one was not changed by the operator.
constexpr double kLengthTolerance = 0.05;

/// Seconds of media from a header read; 0 for none.
double readable(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

} // namespace

// Only direct children are searched, so an importer parented elsewhere is not picked up. The new
// one belongs to the state and is deleted with it.
MiniDawImport& MiniDawImport::of(MiniDawEditorState& state) {
    if (auto* existing = state.findChild<MiniDawImport*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new MiniDawImport(state, &state);
}

MiniDawImport::MiniDawImport(MiniDawEditorState& state, QObject* parent)
    : QObject(parent ? parent : &state), importer(&MiniDawMedia::importMediaAsync), state_(state) {}

// Entries are lower case and without a dot because isMediaFile compares them as they stand with
// what lowerExtension returns. The file chooser receives the same set.
const std::set<std::string>& MiniDawImport::mediaExtensions() {
    static const std::set<std::string> extensions{"mp3",  "wav",  "aiff", "aif",  "m4a", "caf", "flac", "aac",
                                                  "ogg",  "wma",  "opus", "mp4",  "mov", "m4v", "avi",  "mkv",
                                                  "webm", "mpeg", "mpg",  "m2ts", "mts", "3gp"};
    return extensions;
}

bool MiniDawImport::isMediaFile(const fs::path& file) {
    const std::string ext = lowerExtension(file);
    // A file without an extension passes here; whether it holds usable sound is left to the
    // verdict taken before placing.
    return ext.empty() || mediaExtensions().count(ext) != 0;
}

// A request counts through its own imports figure until placeMeasured takes it off the queue; from
// then on each placed clip counts in pending_. An import that judge runs early is therefore
// counted once, and a refused file leaves the count without an importSettled signal.
int MiniDawImport::pendingImports() const {
    int waiting = 0;
    for (const auto& w : waiting_)
        waiting += w->imports;
    return pending_ + waiting;
}

bool MiniDawImport::usableHint(std::optional<double> durationHint) {
    // Exactly 0.05 is refused. The bound matters to the follow-up: a smallest usable hint lifted
    // to the 0.1 s floor still differs from the hint by less than kLengthTolerance.
    return durationHint && std::isfinite(*durationHint) && *durationHint > 0.05;
}

// Joins the queue before the read starts, so the order of asking is kept whichever read ends
// first. An empty path marks a file that needs no read but keeps its index, since lengths and
// verdicts are matched to files by position.
void MiniDawImport::whenMeasured(const std::vector<std::string>& paths, int imports, PlaceAll placeAll) {
    auto waiting = std::make_shared<Waiting>();
    waiting->place = std::move(placeAll);
    waiting->imports = imports;
    waiting->askedOpen = !state_.isClosed();
    waiting_.push_back(waiting);
    std::vector<std::string> reads;
    for (const auto& path : paths)
        if (!path.empty()) reads.push_back(path);
    // With nothing to read the request is ready at once, yet it still goes through placeMeasured
    // and waits behind earlier ones. The verdicts are sized here because the callbacks index them
    // per file.
    if (reads.empty()) {
        waiting->verdicts.resize(paths.size());
        waiting->lengths = std::vector<double>(paths.size(), 0.0);
        placeMeasured();
        return;
    }
    // A read that ends without an answer places its files as unreadable rather than holding the queue.
    whenEnded(state_.store.services.live().durations(std::move(reads)), this,
              [this, waiting, paths](const QFuture<std::vector<double>>& done) {
                  const std::vector<double> read = done.resultCount() > 0 ? done.result() : std::vector<double>();
                  std::vector<double> lengths(paths.size(), 0.0);
                  std::size_t next = 0;
                  // The read returns lengths for the non-empty paths only, so they are spread back
                  // over the original positions. Paths a.wav, "", b.wav with read lengths 3 and 5
                  // become 3, 0, 5. A short or empty answer leaves the remaining lengths at 0.
                  for (std::size_t i = 0; i < paths.size(); ++i)
                      if (!paths[i].empty() && next < read.size()) lengths[i] = readable(read[next++]);
                  judge(waiting, paths, std::move(lengths));
              });
}

// Starts one check per non-empty path and makes the request ready when the last has ended. Setting
// waiting->lengths is the ready mark placeMeasured looks for, so it happens only after the
// verdicts are in.
void MiniDawImport::judge(const std::shared_ptr<Waiting>& waiting, const std::vector<std::string>& paths,
                          std::vector<double> lengths) {
    waiting->verdicts.assign(paths.size(), std::nullopt);
    // Starts at 1 for the loop itself. Two files raise it to 3; their two answers and the call
    // after the loop bring it to 0. Without the extra one, a check that ended at once could
    // release the request before the other files were started.
    auto left = std::make_shared<int>(1);
    auto done = [this, waiting, left, lengths] {
        if (--*left > 0) return;
        waiting->lengths = lengths;
        placeMeasured();
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        ++*left;
        if (lengths[i] > 0) {
            // A length in its header is no promise of sound (a film without an audio track has one): the
            // look at its streams that the import begins with is taken first, and the rest of the import
            // follows its placing.
            whenEnded(MiniDawMedia::refusalAsync(paths[i]), this,
                      [waiting, i, done](const QFuture<std::optional<std::string>>& seen) {
                          // Only a refusal is recorded. A file that passes keeps an empty verdict,
                          // which tells startFollowUp that its import has still to run.
                          if (seen.resultCount() > 0 && seen.result())
                              waiting->verdicts[i] = MiniDawMedia::ImportResult{{}, false, false, *seen.result()};
                          done();
                      });
            continue;
        }
        // No header length, so the whole import runs before placing: it alone can tell whether
        // there is sound. Its result serves as the verdict and is reused by startFollowUp.
        whenEnded(importer(paths[i], state_.store.document.setURL()), this,
                  [waiting, i, done](const QFuture<MiniDawMedia::ImportResult>& result) {
                      if (result.resultCount() > 0) waiting->verdicts[i] = result.result();
                      done();
                  });
    }
    done();
}

void MiniDawImport::placeMeasured() {
    // Stops at the first request that is not ready. If A is still being read when B is done, B
    // stays queued, and A's completion then places both in order.
    while (!waiting_.empty() && waiting_.front()->lengths) {
        const auto ready = waiting_.front();
        // Removed before its callback runs, so a call back into this method from there cannot
        // place the same request twice.
        waiting_.pop_front();
        // An editor closed meanwhile places nothing: its mix has gone to the store, and the clip would
        // land only in the closed editor's own copy, which the next opening drops.
        if (!(ready->askedOpen && state_.isClosed())) ready->place(*ready->lengths, ready->verdicts);
    }
}

void MiniDawImport::importAudio(MediaFileChooser& chooser) {
    const auto files = chooser.chooseMedia(kChooserMessage, mediaExtensions());
    if (files.empty()) return;
    // The selected channel; with none (or one that is gone) the first, which becomes selected.
    const auto& tracks = state_.session().tracks;
    // Stays 0 when the session has no channels; addFiles then finds the index out of range, reads
    // nothing, and the batch ends with a status text instead of a clip.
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
    // The clips lie end to end, so the batch is placed once all their lengths are known.
    const bool onTrack = trackIndex >= 0 && trackIndex < int(state_.session().tracks.size());
    std::vector<std::string> reads;
    int imports = 0;
    for (const auto& file : files) {
        const bool media = onTrack && isMediaFile(file);
        // Files that will not be placed still take a slot, which keeps files, lengths and verdicts
        // aligned by index.
        reads.push_back(media ? file.string() : std::string());
        imports += media ? 1 : 0;
    }
    whenMeasured(
        reads, imports,
        [this, files, trackIndex, at](const std::vector<double>& lengths, const std::vector<Verdict>& verdicts) {
            placeFiles(files, trackIndex, at, lengths, verdicts);
        });
}

void MiniDawImport::placeFiles(const std::vector<fs::path>& files, int trackIndex, double at,
                               const std::vector<double>& lengths, const std::vector<Verdict>& verdicts) {
    // One step for the whole batch, taken by the first file placed, and none when nothing was placed.
    const std::string label = files.size() == 1 ? std::string("Audio Editor · import")
                                                : "Audio Editor · import " + std::to_string(files.size()) + " files";
    double cursor = std::max(at, 0.0);
    int placed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto clip = place(files[i], trackIndex, cursor, std::nullopt, 0, std::nullopt, lengths[i], Uuid::random(),
                                placed == 0 ? std::optional<std::string>(label) : std::nullopt, verdicts[i]);
        // A refused file leaves the cursor where it was, so the next one closes up without a gap,
        // and the undo label is still on offer because placed has not grown.
        if (!clip) continue;
        ++placed;
        cursor = clip->end;
    }
    // This text replaces the "Not media" one that place may have set, but not the reason a verdict
    // gave.
    if (placed == 0) {
        // A refusal already says why.
        if (!std::any_of(verdicts.begin(), verdicts.end(), [](const Verdict& v) { return v && v->failureMessage; }))
            state_.statusLocal = "Could not place dropped files";
    } else {
        if (state_.layout.warmPreviewMedia) state_.layout.warmPreviewMedia();
        if (state_.layout.warmWaveformOverviews) state_.layout.warmWaveformOverviews();
        state_.statusLocal = "Placed " + std::to_string(placed) + " · media warming…";
    }
    state_.touch();
}

// The id is fixed before the clip exists so the caller can refer to it early. The file may still
// be refused later, so holding an id does not prove that a clip landed.
std::optional<Uuid> MiniDawImport::placeClipImmediately(const fs::path& file, int trackIndex, double at,
                                                        const std::optional<std::string>& displayName,
                                                        double sourceOffset, std::optional<double> durationHint,
                                                        bool registerUndo) {
    if (trackIndex < 0 || trackIndex >= int(state_.session().tracks.size())) return std::nullopt;
    const bool media = isMediaFile(file);
    const Uuid id = Uuid::random();
    // Read even with a usable hint: the file is judged with its length.
    whenMeasured({media ? file.string() : std::string()}, media ? 1 : 0,
                 [=, this](const std::vector<double>& lengths, const std::vector<Verdict>& verdicts) {
                     place(file, trackIndex, at, displayName, sourceOffset, durationHint, lengths.front(), id,
                           registerUndo ? std::optional<std::string>("Audio Editor · place clip") : std::nullopt,
                           verdicts.front());
                 });
    // The request was queued even so, because place reports the "Not media" status in its turn.
    if (!media) return std::nullopt;
    return id;
}

std::optional<MiniDawImport::Placed>
MiniDawImport::place(const fs::path& file, int trackIndex, double at, const std::optional<std::string>& displayName,
                     double sourceOffset, std::optional<double> durationHint, double headerSeconds, const Uuid& id,
                     const std::optional<std::string>& undoLabel, const Verdict& verdict) {
    // Checked again here since channels may have been removed while the file was being read.
    if (trackIndex < 0 || trackIndex >= int(state_.session().tracks.size())) return std::nullopt;
    if (!isMediaFile(file)) {
        state_.statusLocal = "Not media · " + file.filename().string();
        state_.touch();
        return std::nullopt;
    }
    // A result without a usable path is a refusal. It returns before beginEdit and before the
    // session is touched, so only the status changes.
    if (verdict && (!verdict->url || verdict->url->empty())) {
        state_.statusLocal = verdict->failureMessage.value_or("Could not access " + file.filename().string());
        state_.touch();
        return std::nullopt;
    }
    if (undoLabel) state_.beginEdit(*undoLabel);
    MiniDawClip clip;
    clip.id = id;
    clip.filePath = file.string();
    // A title of nothing but blanks counts as none, and the file's stem is used.
    const std::string title = displayName ? asciiTrimmed(*displayName) : std::string();
    clip.name = title.empty() ? file.stem().string() : title;
    clip.timelineStart = std::isfinite(at) ? std::clamp(at, 0.0, kDayLimit) : 0.0;
    clip.sourceOffset = std::isfinite(sourceOffset) ? std::max(sourceOffset, 0.0) : 0.0;
    // The length the follow-up compares against, before the shortest-clip floor.
    double chosen = kUnreadableLength;
    if (usableHint(durationHint)) {
        chosen = *durationHint;
    } else if (const double quick = readable(headerSeconds); quick > 0) {
        // The header covers the whole file while the clip starts sourceOffset into it: a 5 s file
        // with an offset of 1.5 s gives 3.5 s. An offset past the end gives the 0.1 s minimum.
        chosen = std::max(quick - clip.sourceOffset, kMinClip);
    }
    // A hint of 0.06 s is stored as 0.1 s. The 0.04 s between them is inside kLengthTolerance, so
    // the floor is not mistaken for a resize by the operator.
    clip.duration = std::max(chosen, kMinClip);

    MiniDawSession session = state_.session();
    auto& clips = session.tracks[std::size_t(trackIndex)].clips;
    clips.push_back(clip);
    // Keeps the channel ordered by start time; the new clip, added last, follows existing ones
    // with the same start. Sorting moves the stored clips, which is why the code below reads the
    // local copy.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const MiniDawClip& a, const MiniDawClip& b) { return a.timelineStart < b.timelineStart; });
    state_.selectedClipId = clip.id;
    state_.selectedTrackId = session.tracks[std::size_t(trackIndex)].id;
    // Grow the canvas a minute past the new clip.
    const double end = clip.end();
    // A clip ending at 10 s asks for 70 s, more than the default 20, so the canvas becomes 70. A
    // canvas already longer is not shortened, and the result is capped at a day.
    const double wanted = end < kDayLimit ? std::max(end, 0.0) + 60 : kDayLimit + 60;
    if (wanted > session.fixedLength.value_or(20.0)) {
        session.fixedLength = std::min(wanted, kDayLimit);
        session.modifiedAt = Date::now();
    }
    session.expandCanvasIfNeeded();
    session.modifiedAt = Date::now();
    state_.setSession(std::move(session));
    state_.touch();

    // Called after setSession, so the clip can be found by id when the result arrives. It passes
    // chosen, not the floored duration.
    startFollowUp(file, trackIndex, clip.id, chosen, clip.name, verdict);
    return Placed{clip.id, end};
}

void MiniDawImport::startFollowUp(const fs::path& file, int trackIndex, const Uuid& clipId, double placedDuration,
                                  const std::string& clipName, const Verdict& verdict) {
    // A file judged before it was placed is not imported twice.
    QFuture<MiniDawMedia::ImportResult> future =
        verdict ? QtFuture::makeReadyFuture(*verdict) : importer(file, state_.store.document.setURL());
    // Raised once here and lowered once on each way out below, before importSettled is emitted, so
    // a listener already sees the new count.
    ++pending_;
    // Taken by this object: a result that arrives after the editor went is dropped with it.
    whenEnded(std::move(future), this, [=, this](const QFuture<MiniDawMedia::ImportResult>& done) {
        if (done.isCanceled() || done.resultCount() == 0) {
            --pending_;
            emit importSettled(clipId);
            return;
        }
        const MiniDawMedia::ImportResult result = done.result();
        const auto settle = [=, this](double seconds) {
            --pending_;
            applyResult(result, seconds, trackIndex, clipId, placedDuration, clipName);
            emit importSettled(clipId);
        };
        // Without a path there is no length to read; applyResult still runs, to show the failure
        // text.
        if (!result.url || result.url->empty()) {
            settle(0);
            return;
        }
        // The length of the file the clip plays now, read off the main thread as well.
        whenEnded(state_.store.services.live().durations({result.url->string()}), this,
                  [settle](const QFuture<std::vector<double>>& read) {
                      settle(read.resultCount() > 0 && !read.result().empty() ? readable(read.result().front()) : 0);
                  });
    });
}

void MiniDawImport::applyResult(const MiniDawMedia::ImportResult& result, double seconds, int trackIndex,
                                const Uuid& clipId, double placedDuration, const std::string& clipName) {
    // Starts from the session as it is now, so edits made during the import are kept, and only
    // this clip's path and length are changed.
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
    // A clip placed at 2 s whose file proves to last 7.5 s becomes 7.5 s long. Had the operator
    // trimmed it to 1.2 s, the 0.8 s difference exceeds the tolerance and the trim stays.
    if (!clip->filePath.empty()) {
        // The real length, unless the operator has changed the clip's meanwhile.
        if (seconds > 0.05 && std::abs(clip->duration - placedDuration) < kLengthTolerance)
            clip->duration = std::max(seconds - clip->sourceOffset, kMinClip);
    }
    session.modifiedAt = Date::now();
    state_.setSession(std::move(session));
    if (result.extractedAudio) state_.statusLocal = "Audio ready · " + clipName;
    state_.touch();
}

std::optional<std::string> MiniDawImport::resolveAudioPath(const std::optional<std::string>& path) const {
    return resolveAudioPathIn(path, state_.store.document.setURL());
}

// Each candidate must be a regular file, so a lookup that yields a folder or a missing file falls
// through to the next. Being static, it takes the show's path as an argument and touches no editor
// state.
std::optional<std::string> MiniDawImport::resolveAudioPathIn(const std::optional<std::string>& path,
                                                             const std::optional<fs::path>& showFile) {
    if (!path || path->empty()) return std::nullopt;
    if (auto found = MediaIntegrity::resolvedPath(*path); found && isRegularFile(*found)) return found;
    if (isRegularFile(*path)) return *path;
    if (showFile) {
        if (auto found = ProjectPackage::resolvePath(*path, *showFile); found && isRegularFile(*found)) return found;
    }
    return std::nullopt;
}

} // namespace qv::audioeditor
