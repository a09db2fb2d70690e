/*
 * Renders an editor session to an audio file, either at a path the caller chose or under a free
 * name in a folder. Both ways first ask whether the folder can be written, then render, and return
 * an outcome with either the file or a message. A render into a folder goes to a temporary file
 * that is moved to its visible name only when complete. The async forms run the same functions on
 * a pool thread. The remaining functions supply the default folder, file names and the remembered
 * export location.
 */
#include "store/editing/MiniDawBounces.h"

#include "engine/minidaw/MiniDawBounce.h"
#include "engine/minidaw/MiniDawBounceExportLocation.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/Settings.h"
#include "store/media/MiniDawMedia.h"
#include "store/persistence/PersistenceFiles.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>

namespace qv {

namespace fs = std::filesystem;

MiniDawBounces::Outcome MiniDawBounces::bounceToFile(const MiniDawSession& session, const fs::path& file,
                                                     MiniDawBounceFormat format, MiniDawSession::Range range) {
    // Asked first: an encoder that cannot write says only that it could not encode.
    if (auto problem = folderWriteProblem(file.parent_path())) return {std::nullopt, "Bounce failed: " + *problem};
    if (auto error = MiniDawBounce::bounce(session, file, format, range)) return {std::nullopt, error->errorDescription()};
    return {file, {}};
}

// The session and path are taken by value and moved into the task, so the editor can go on
// changing its own session while the bounce runs.
QFuture<MiniDawBounces::Outcome> MiniDawBounces::bounceToFileAsync(MiniDawSession session, fs::path file,
                                                                   MiniDawBounceFormat format,
                                                                   MiniDawSession::Range range) {
    return QtConcurrent::run([session = std::move(session), file = std::move(file), format, range] {
        return bounceToFile(session, file, format, range);
    });
}

MiniDawBounces::Outcome MiniDawBounces::bounceIntoFolder(const MiniDawSession& session, const fs::path& folder,
                                                         MiniDawSession::Range range) {
    if (auto problem = folderWriteProblem(folder)) return {std::nullopt, *problem};
    // The session name is made usable as a file name once. The staging name, the visible name and
    // the messages all build on that same result.
    const std::string safe = safeName(session.name);
    // Finished under a hidden name first: the visible name is claimed only by a whole file.
    const fs::path staging = audio::temporarySibling(folder, safe + ".wav");
    if (auto error = MiniDawBounce::bounce(session, staging, MiniDawBounceFormat::wav, range))
        return {std::nullopt, error->errorDescription()};
    // The move asks candidateName for one name after another, so an earlier bounce keeps its file
    // and the new one gets a numbered name.
    const auto move =
        persistence::moveToFreeName(staging, folder, [&](int n) { return candidateName(safe, n); }, 100);
    if (move.placed) return {*move.placed, {}};
    // After a failed move the finished staging file would stay behind unseen, so it is removed.
    // Its own error is dropped because move.error holds the reason to report.
    std::error_code ec;
    fs::remove(staging, ec);
    // EEXIST means the names tried were all taken, which gets its own message below. Any other
    // code is a real file system failure and is shown with the path last tried and the system's
    // text.
    if (move.error != EEXIST) return {std::nullopt, "Bounce failed: " + move.tried.string() + ": " + std::strerror(move.error)};
    return {std::nullopt, "Bounce failed: no free name for " + safe + ".wav in " + folder.string()};
}

QFuture<MiniDawBounces::Outcome> MiniDawBounces::bounceIntoFolderAsync(MiniDawSession session, fs::path folder,
                                                                       MiniDawSession::Range range) {
    return QtConcurrent::run([session = std::move(session), folder = std::move(folder), range] {
        return bounceIntoFolder(session, folder, range);
    });
}

fs::path MiniDawBounces::boardFolder() { return QuorvalePaths::appSupport({"MiniDAW", "Bounces"}); }

std::string MiniDawBounces::safeName(const std::string& name) { return MiniDawMedia::safeBaseName(name, "Mix"); }

// The first name has no number: for "Mix", n = 1 gives "Mix.wav" and n = 2 gives "Mix (2).wav".
std::string MiniDawBounces::candidateName(const std::string& safe, int n) {
    return n <= 1 ? safe + ".wav" : safe + " (" + std::to_string(n) + ").wav";
}

fs::path MiniDawBounces::rememberedDirectory() {
    return MiniDawBounceExportLocation::rememberedDirectory(Settings::standard());
}

void MiniDawBounces::remember(const fs::path& file) { MiniDawBounceExportLocation::remember(Settings::standard(), file); }

std::string MiniDawBounces::shortLabel(const fs::path& folder) { return MiniDawBounceExportLocation::shortLabel(folder); }

} // namespace qv
