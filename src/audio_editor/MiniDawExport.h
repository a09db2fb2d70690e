#pragma once
// The export end of the Audio Editor without widgets: which span a bounce renders, the bounce settings
// sheet's first choice, Reset markers, and the three bounces (to a file the operator picks, onto a pad
// of the board, onto a step of the active stack). The mixdown runs on the thread pool on a copy of the
// session; its result comes back to the main thread, where the busy flag, the texts, the last file and
// the placement on the board or a stack are handled. Only one bounce runs at a time. A mix that would
// lack clips (a file missing or not decodable) is not written until the operator, asked through the
// store's prompter, chooses to bounce without them; the result then names them. Main thread only; one
// per editor state (`of`).
#include "audio_editor/MiniDawEditorState.h"
#include "store/media/MiniDawBounces.h"

#include <QFuture>
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qv::audioeditor {

/// What the save dialog of a file bounce shows.
struct BounceSaveRequest {
    std::filesystem::path folder; // where it opens
    std::string proposedName;     // the session's name and the format's extension
    std::string extension;        // "wav", "aiff" or "m4a"
    std::string message;          // "Bounce to ~/… · change folder anytime · <mode>"
};

/// Asks the operator where a bounce goes (a save dialog in the program, scripted in tests): the chosen
/// file, or nothing when the operator cancelled.
using BounceFileChooser = std::function<std::optional<std::filesystem::path>(const BounceSaveRequest&)>;

/// Whether the state holds a selection long enough to bounce (0.015 s and more).
bool hasBounceSelection(const MiniDawEditorState& state);
/// Whether `mode` has something to render now.
bool bounceRangeModeAvailable(const MiniDawEditorState& state, BounceRangeMode mode);
/// The chosen mode is available (what Bounce needs).
bool bounceRangeModeIsEnabled(const MiniDawEditorState& state);
/// The span `mode` renders, at least 0.05 s; nothing only for the selection mode without a selection.
std::optional<MiniDawSession::Range> resolvedBounceRange(const MiniDawEditorState& state, BounceRangeMode mode);

class MiniDawExport : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kResetUndoLabel = "Audio Editor · reset markers";
    static constexpr const char* kResetStatus = "Markers · I→0 · O→end of content";
    static constexpr const char* kSourceLabel = "Audio Editor";

    /// The editor's exporter, made on first use as the state's child.
    static MiniDawExport& of(MiniDawEditorState& state);

    /// The save dialog of a file bounce; without one a file bounce does nothing.
    BounceFileChooser chooseFile;

    /// The bar's three destination buttons: the destination, the sheet's first range, the sheet up.
    void presentBouncePrompt(BounceDestination destination);
    /// In to 0 and Out back to the end of the content, as one undo step.
    void resetMarkers();
    /// The sheet's Bounce: the span of `mode`, then the bounce to `destination`.
    void runBounce(BounceDestination destination, BounceRangeMode mode);

    void bounceToFile(MiniDawSession::Range range, const std::string& modeLabel);
    void exportToBoard(MiniDawSession::Range range, const std::string& modeLabel);
    void exportToStack(MiniDawSession::Range range, const std::string& modeLabel);

    /// The remembered bounce folder as the bar shows it ("~/Music/Quorvales Bounces").
    std::string folderLabel() const;

    /// Whether a mixdown started here has not come back yet.
    bool bouncing() const { return running_.isRunning(); }
    /// Blocks until the running mixdown ended (tests); its result still comes back through the loop.
    void waitForMixdown() { running_.waitForFinished(); }

signals:
    /// A bounce's result was handled (success or failure).
    void bounceSettled();

private:
    explicit MiniDawExport(MiniDawEditorState& state);
    void exportToShow(MiniDawSession::Range range, const std::string& modeLabel, bool toStack);
    void bounceSessionToFile(const MiniDawSession& session, const std::filesystem::path& file, MiniDawBounceFormat format,
                             MiniDawSession::Range range, const std::string& modeLabel,
                             MiniDawBounces::UnreadableClips unreadable);
    void exportSessionToShow(const MiniDawSession& session, MiniDawSession::Range range, const std::string& modeLabel,
                             bool toStack, MiniDawBounces::UnreadableClips unreadable);
    /// For a mix refused because clips cannot be read: whether the operator chose to bounce without them.
    bool leaveOutOnceAsked(const MiniDawBounces::Outcome& outcome);
    /// The bounce is over: `status` shown, the bar's buttons back.
    void settle(const std::string& status);

    MiniDawEditorState& state_;
    QFuture<MiniDawBounces::Outcome> running_;
};

} // namespace qv::audioeditor
