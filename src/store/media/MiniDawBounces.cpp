/*
 * Renders a session's mixdown to disk and turns the ways it can fail into text for the operator.
 * Both blocking bounces first ask whether the folder can be written, then clear stale partial
 * files, then render through mixDown. bounceToFile renders straight to the given path, while
 * bounceIntoFolder renders to a staging name and moves the result to a free one. `file` is set
 * only once the mix is in its final place, and an empty `error` is what marks the render as
 * successful between the steps.
 */
#include "store/media/MiniDawBounces.h"

#include "engine/minidaw/MiniDawBounce.h"
#include "engine/minidaw/MiniDawBounceExportLocation.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/StalePartialFiles.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/Settings.h"
#include "store/media/MiniDawMedia.h"
#include "store/persistence/PersistenceFiles.h"

#include <cerrno>
#include <cstring>

namespace qv {

namespace fs = std::filesystem;

namespace {

/// Clears what bounces a crash cut short left in `folder`, and the temporary WAVs of M4A bounces.
void clearStaleBounceFiles(const fs::path& folder) {
    sweepTemporaries(folder);
    std::error_code ec;
    const std::string prefix = MiniDawBounce::temporaryPrefix;
    removeStalePartialFiles(fs::temp_directory_path(ec), [&](const std::string& name) {
        // Both ends of the name are tested because the system's temporary folder is shared with
        // other programs, whose files must stay.
        return name.starts_with(prefix) && name.ends_with(".wav");
    });
}

/// The mixdown to `destination`, its left-out clips named in the outcome (`file` is left for the caller).
MiniDawBounces::Outcome mixDown(const MiniDawSession& session, const fs::path& destination, MiniDawBounceFormat format,
                                MiniDawSession::Range range, MiniDawBounces::UnreadableClips unreadable) {
    MiniDawBounce::Options options;
    options.refuseLeftOutClips = unreadable == MiniDawBounces::UnreadableClips::refuse;
    std::vector<MiniDawBounce::LeftOutClip> leftOut;
    MiniDawBounces::Outcome outcome;
    // The left-out clips arrive by two routes: through the `leftOut` argument when the mix is
    // written, and inside the error when it isn't. Both end in the one list, so the outcome names
    // the clips whether they were skipped or caused a refusal.
    if (auto error = MiniDawBounce::bounce(session, destination, format, range, options, &leftOut)) {
        outcome.error = error->errorDescription();
        outcome.refusedForLeftOut = error->kind == MiniDawBounce::BounceError::Kind::clipsLeftOut;
        leftOut = error->leftOut;
    }
    outcome.leftOut = MiniDawBounce::describe(leftOut);
    return outcome;
}

} // namespace

MiniDawBounces::Outcome MiniDawBounces::bounceToFile(const MiniDawSession& session, const fs::path& file,
                                                     MiniDawBounceFormat format, MiniDawSession::Range range,
                                                     UnreadableClips unreadable) {
    // Asked first: an encoder that cannot write says only that it could not encode.
    if (auto problem = folderWriteProblem(file.parent_path())) return {std::nullopt, "Bounce failed: " + *problem};
    clearStaleBounceFiles(file.parent_path());
    Outcome outcome = mixDown(session, file, format, range, unreadable);
    if (outcome.error.empty()) outcome.file = file;
    return outcome;
}

QFuture<MiniDawBounces::Outcome> MiniDawBounces::bounceToFileAsync(MiniDawSession session, fs::path file,
                                                                   MiniDawBounceFormat format,
                                                                   MiniDawSession::Range range,
                                                                   UnreadableClips unreadable) {
    // The lambda owns its session and path, so the references handed to bounceToFile stay valid
    // for the entire render, and later edits to the caller's session don't reach the mix.
    return offMainThread([session = std::move(session), file = std::move(file), format, range, unreadable] {
        return bounceToFile(session, file, format, range, unreadable);
    });
}

MiniDawBounces::Outcome MiniDawBounces::bounceIntoFolder(const MiniDawSession& session, const fs::path& folder,
                                                         MiniDawSession::Range range, UnreadableClips unreadable) {
    if (auto problem = folderWriteProblem(folder)) return {std::nullopt, *problem};
    clearStaleBounceFiles(folder);
    const std::string safe = safeName(session.name);
    // Finished under a hidden name first: the visible name is claimed only by a whole file.
    const fs::path staging = folder / temporaryNameFor(safe + ".wav");
    // Staging sits in the target folder itself, so the move that follows stays within one folder
    // and needs no second copy of the audio.
    Outcome outcome = mixDown(session, staging, MiniDawBounceFormat::wav, range, unreadable);
    if (!outcome.error.empty()) return outcome;
    const auto move = persistence::moveToFreeName(
        staging, folder, [&](int n) { return candidateName(safe, n); }, 100);
    if (move.placed) {
        outcome.file = *move.placed;
        return outcome;
    }
    // The mix is complete but found no name, so the hidden file is removed. A failed removal is
    // ignored, leaving the move's own error as the one reported.
    std::error_code ec;
    fs::remove(staging, ec);
    // EEXIST means the names tried were taken; any other error is a real file failure, reported
    // with the path that was tried.
    if (move.error != EEXIST)
        outcome.error = "Bounce failed: " + move.tried.string() + ": " + std::strerror(move.error);
    else
        outcome.error = "Bounce failed: no free name for " + safe + ".wav in " + folder.string();
    return outcome;
}

QFuture<MiniDawBounces::Outcome> MiniDawBounces::bounceIntoFolderAsync(MiniDawSession session, fs::path folder,
                                                                       MiniDawSession::Range range,
                                                                       UnreadableClips unreadable) {
    return offMainThread([session = std::move(session), folder = std::move(folder), range, unreadable] {
        return bounceIntoFolder(session, folder, range, unreadable);
    });
}

fs::path MiniDawBounces::boardFolder() { return QuorvalePaths::appSupport({"MiniDAW", "Bounces"}); }

std::string MiniDawBounces::safeName(const std::string& name) { return MiniDawMedia::safeBaseName(name, "Mix"); }

// With safe "Live-Set", n = 1 gives "Live-Set.wav" and n = 2 gives "Live-Set (2).wav". Values
// below 1 give the plain name too.
std::string MiniDawBounces::candidateName(const std::string& safe, int n) {
    return n <= 1 ? safe + ".wav" : safe + " (" + std::to_string(n) + ").wav";
}

fs::path MiniDawBounces::rememberedDirectory(Settings& settings) {
    return MiniDawBounceExportLocation::rememberedDirectory(settings);
}

void MiniDawBounces::remember(Settings& settings, const fs::path& file) {
    MiniDawBounceExportLocation::remember(settings, file);
}

std::string MiniDawBounces::shortLabel(const fs::path& folder) {
    return MiniDawBounceExportLocation::shortLabel(folder);
}

} // namespace qv
