#pragma once
// The Audio Editor's edits of single clips and of crossfades, on the editor's working session: each
// records one undo step with the session as it was, only when it changes something, and says what it did
// in the editor's status line.
#include "audio_editor/MiniDawEditorState.h"
#include "model/MiniDawCrossfade.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::audioeditor {

class MiniDawClipOps {
public:
    explicit MiniDawClipOps(MiniDawEditorState& state) : state_(state) {}

    /// Changes one clip in place, caps its fades at 49 % of its length and records "Audio Editor · clip"
    /// (coalesced per clip) on the next turn of the loop. Nothing for an unknown track or clip.
    void updateClip(int trackIndex, const Uuid& clipId, const std::function<void(MiniDawClip&)>& mutate);
    /// Removes the clip with "Audio Editor · delete clip" and clears it from the selection.
    void removeClip(int trackIndex, const Uuid& clipId);
    /// Sets one fade of the clip to 0 with "Audio Editor · remove fade in/out".
    void removeFade(int trackIndex, const Uuid& clipId, MiniDawFadeSide side);
    /// Shows the fade prompt, its shape seeded from the selected clip.
    void openFadePrompt();
    /// The fade prompt's Apply: the chosen shape on the selected clip, both fades as long as the time
    /// selection when there is one (at least 15 ms).
    void applyFadePrompt();
    /// The lane whose centre lies nearest to a clip dragged `deltaY` pixels from lane `from`.
    static int trackIndexForMove(const std::vector<double>& trackHeights, int trackCount, int from, double deltaY);
    /// The source file's length in seconds, infinity when none was found.
    double sourceDuration(const std::string& path) const;

    // ---- Crossfades
    std::vector<CrossfadeLink> detectCrossfadeLinks() const;
    std::optional<ClipCrossfadeRole> crossfadeRole(const Uuid& clipId, int trackIndex) const;
    std::optional<double> intendedCrossfadeLength(const Uuid& clipId, int trackIndex) const;
    /// An edge drag of a linked crossfade; one coalesced undo step "Audio Editor · crossfade length".
    void resizeLinkedCrossfade(int trackIndex, const Uuid& clipId, double newLength,
                               MiniDawClipEdit::CrossfadeEdge moving);
    /// Keeps a crossfade alive after a clip was placed; records nothing (the move does).
    void maintainCrossfadeAfterSlide(int trackIndex, const Uuid& movedClipId, std::optional<double> preferredLength);
    /// Builds a crossfade over lo…hi; false (nothing changed) when there is no pair to join.
    bool applyCrossfadeFromRange(double lo, double hi);

private:
    /// Records an undo step with `before` on the next turn of the loop.
    void registerLater(const std::string& label, MiniDawSession before, std::optional<std::string> key);
    void registerNow(const std::string& label, std::optional<std::string> key);

    MiniDawEditorState& state_;
};

} // namespace qv::audioeditor
