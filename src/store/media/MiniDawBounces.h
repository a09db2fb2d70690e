#pragma once
// The Audio Editor's bounces as its views reach them: the mixdown of a session copy written to a file the
// operator chose, or into the application's bounce folder for the board and the stacks; and the
// remembered folder of file bounces.
//
// A bounce into the bounce folder never replaces a file: the mix is finished under a hidden name and
// then renamed to the first free name ("Live-Set 1.wav", "Live-Set 1 (2).wav" …), so a pad placed by
// an earlier export keeps playing its own mix. Partial files a crash left in a bounce's folder (and the
// temporary WAVs of M4A bounces) are cleared when a bounce next goes there.
//
// A clip whose file is missing or cannot be decoded is named in the outcome: the mix is written
// without it, or nothing is written, as the caller chose (the editor asks the operator).
//
// Threads: bounceToFile and bounceIntoFolder block (a long range takes seconds) and run on any thread
// but the audio thread; the Async forms run them on the thread pool. The folder memory uses the one
// settings owner and belongs to the main thread.
#include "model/audio_editor/MiniDawSession.h"

#include <QFuture>

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

class Settings;

class MiniDawBounces {
public:
    /// What to do when clips in the range cannot be read.
    enum class UnreadableClips {
        refuse,   // write nothing; the outcome names them
        leaveOut, // write the mix without them; the outcome names them
    };

    /// The file written, or the operator's text of what went wrong.
    struct Outcome {
        std::optional<std::filesystem::path> file;
        std::string error;
        /// The clips the mix lacks (or would have lacked), "'Crowd.wav' (missing), 'Hit.wav' (unreadable)";
        /// empty when none.
        std::string leftOut;
        /// Nothing was written only because of those clips (UnreadableClips::refuse).
        bool refusedForLeftOut = false;
    };

    /// Renders `session` over `range` in `format` to exactly `file`, replacing what is there.
    static Outcome bounceToFile(const MiniDawSession& session, const std::filesystem::path& file,
                                MiniDawBounceFormat format, MiniDawSession::Range range, UnreadableClips unreadable);
    static QFuture<Outcome> bounceToFileAsync(MiniDawSession session, std::filesystem::path file,
                                              MiniDawBounceFormat format, MiniDawSession::Range range,
                                              UnreadableClips unreadable);

    /// Renders `session` over `range` as WAV into `folder` (made when missing) under the first free
    /// name for the session's safe name.
    static Outcome bounceIntoFolder(const MiniDawSession& session, const std::filesystem::path& folder,
                                    MiniDawSession::Range range, UnreadableClips unreadable);
    static QFuture<Outcome> bounceIntoFolderAsync(MiniDawSession session, std::filesystem::path folder,
                                                  MiniDawSession::Range range, UnreadableClips unreadable);

    /// "<application support>/MiniDAW/Bounces" (made when it can be).
    static std::filesystem::path boardFolder();
    /// The session name for a file: "/" becomes "-", blanks trimmed at both ends, "Mix" when empty.
    static std::string safeName(const std::string& name);
    /// The n-th name tried in the bounce folder (n from 1): "<safe>.wav", then "<safe> (n).wav".
    static std::string candidateName(const std::string& safe, int n);

    // ---- The remembered folder of file bounces (main thread)
    /// The remembered folder while it exists, else "~/Music/Quorvales Bounces" (made and remembered).
    static std::filesystem::path rememberedDirectory(Settings& settings);
    /// Remembers the folder that holds `file` (made when missing).
    static void remember(Settings& settings, const std::filesystem::path& file);
    /// "~/Music/Mixes" for a folder in the home folder, else the folder's own name.
    static std::string shortLabel(const std::filesystem::path& folder);
};

} // namespace qv
