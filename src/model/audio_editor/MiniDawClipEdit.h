#pragma once
// The Audio Editor's time selection and the pure clip operations its commands are built from:
// slicing and cutting at a selection, finding and making a crossfade, and re-anchoring the head of
// a crossfade's incoming clip. Times are seconds on the session timeline. Nothing here touches the
// session or the undo history; the editor applies the results inside one undoable change.
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <variant>
#include <vector>

namespace qv {

/// The editor's current time selection; interface state only, never stored.
struct MiniDawEditSelection {
    /// The range inside one clip.
    struct Clip {
        int trackIndex = 0;
        Uuid clipId;
        friend bool operator==(const Clip&, const Clip&) = default;
    };
    /// The range on one channel.
    struct Channel {
        int trackIndex = 0;
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    /// The range across all four channels.
    struct AllTracks {
        friend bool operator==(const AllTracks&, const AllTracks&) = default;
    };
    using Scope = std::variant<Clip, Channel, AllTracks>;

    Scope scope = AllTracks{};
    double a = 0; // the two ends, in either order
    double b = 0;

    double lo() const { return a < b ? a : b; }
    double hi() const { return a < b ? b : a; }

    friend bool operator==(const MiniDawEditSelection&, const MiniDawEditSelection&) = default;
};

struct MiniDawClipEdit {
    MiniDawClipEdit() = delete;

    /// Which edge of a linked crossfade region a resize gesture moves.
    enum class CrossfadeEdge { start, end };

    /// The clip that fades out and the clip that fades in.
    struct CrossfadePair {
        int outTrack = 0;
        Uuid outClipId;
        int inTrack = 0;
        Uuid inClipId;
        friend bool operator==(const CrossfadePair&, const CrossfadePair&) = default;
    };

    /// The clips that replace `clip` after cutting it at the range (either order), left to right.
    /// A range under 20 ms is a point cut; otherwise the part inside survives only with `keepMiddle`.
    /// Pieces shorter than 20 ms are dropped; pieces get fresh ids and lose fades, loop and envelope.
    /// When the range misses the clip or nothing would remain, the clip comes back unchanged.
    static std::vector<MiniDawClip> split(const MiniDawClip& clip, double absStart, double absEnd, bool keepMiddle);

    /// The two adjacent clips of one channel (overlapping or at most 50 ms apart) whose meeting point
    /// lies closest to the middle of the selection; nothing under a 15 ms selection or without a pair.
    static std::optional<CrossfadePair> crossfadePair(const std::vector<MiniDawTrack>& tracks, double lo, double hi,
                                                      std::optional<int> channelOnly = std::nullopt);

    /// Extends the outgoing clip to the selection's end and the incoming clip back to its start
    /// (through its source where it can), then fades both across the selection with `shape`.
    /// File durations limit non-looping clips; one that is not a finite number limits nothing.
    static void applyCrossfadeAtSelection(MiniDawClip& outClip, MiniDawClip& inClip, double lo, double hi,
                                          MiniDawFadeShape shape, double outSourceFileDuration,
                                          double inSourceFileDuration);

    /// Caps both fades of a stored clip at 49 % of its length.
    static void capFades(MiniDawClip& clip);
    /// `duration`, limited to what is left of the file after the clip's source offset (at least 50 ms)
    /// unless the clip loops; a file length that is not finite limits nothing.
    static double limitToFile(double duration, const MiniDawClip& clip, double fileDuration);

    /// Moves the clip's start to `to` (not before 0), keeping its end: pulls the head back through
    /// the source where it can, or trims it. `fileDuration` does not affect the result.
    static void pinIncomingStart(MiniDawClip& clip, double to, double fileDuration);
};

} // namespace qv
