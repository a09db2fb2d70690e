/*
 * Builds a sample clip and records what clip gestures report. A test takes the callback set from a
 * Recorder and hands it to the code under test; each gesture then leaves its name, its values or
 * both in the recorder's lists, while clip changes run at once on the recorder's own copy. The
 * callbacks point back to the recorder, so it must outlive whatever holds them.
 */
#pragma once
// What the gesture tests share: a clip of 3 s at 10 s shown 300 × 60 px (100 px/s), and callbacks that
// record what a gesture handed back, applying its clip changes to a copy as the editor would.
#include "audio_editor/ClipGestures.h"
#include "audio_editor/views/ClipCallbacks.h"

#include <limits>
#include <string>
#include <vector>

namespace qv::audioeditor::gesturetest {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The clip plays seconds 1 to 4 of its file at 10 to 13 on the timeline. At 100 px/s, x = 150 is
// therefore 11.5 s.
inline MiniDawClip threeSecondClip() {
    MiniDawClip clip;
    clip.name = "Intro swell";
    clip.filePath = "/tmp/intro.wav";
    clip.timelineStart = 10;
    clip.sourceOffset = 1;
    clip.duration = 3;
    return clip;
}

struct Recorder {
    struct Move {
        double start = 0;
        double dy = 0;
        bool copy = false;
        // Filled for finished moves only; a preview leaves a default clip here.
        MiniDawClip before;
    };

    MiniDawClip stored; // the clip with every onUpdate applied
    // Names in the order they came, across all callbacks but the Ctrl hover, which goes only to
    // its own list.
    std::vector<std::string> calls;
    int updates = 0;
    std::vector<std::pair<double, double>> selections;
    std::vector<MiniDawFadeSide> selectedFades;
    std::vector<MiniDawFadeSide> removedFades;
    std::vector<std::pair<double, MiniDawClipEdit::CrossfadeEdge>> resizes;
    std::vector<Move> previews;
    std::vector<Move> finishes;
    std::vector<bool> ctrlHovers;

    explicit Recorder(MiniDawClip clip = threeSecondClip()) : stored(std::move(clip)) {}

    ClipCallbacks callbacks() {
        ClipCallbacks cb;
        // Copied into each callback together with its pointer to the recorder, so it stays usable
        // after this function returns.
        const auto note = [this](const char* name) { calls.push_back(name); };
        cb.onSelect = [=] { note("select"); };
        cb.onCtrlHover = [this](bool on) { ctrlHovers.push_back(on); };
        cb.onUpdate = [=, this](const std::function<void(MiniDawClip&)>& change) {
            note("update");
            ++updates;
            // Changes add up on the same clip: a live trim with three moves runs three times on
            // the result of the one before.
            change(stored);
        };
        cb.onRemove = [=] { note("remove"); };
        cb.onFadePrompt = [=] { note("fadePrompt"); };
        cb.onSelectFade = [=, this](MiniDawFadeSide side) {
            note("selectFade");
            selectedFades.push_back(side);
        };
        cb.onRemoveFade = [=, this](MiniDawFadeSide side) {
            note("removeFade");
            removedFades.push_back(side);
        };
        cb.onEditSelection = [=, this](double a, double b) {
            note("editSelection");
            selections.emplace_back(a, b);
        };
        cb.onSliceSelection = [=] { note("slice"); };
        cb.onDeleteSelection = [=] { note("deleteSelection"); };
        cb.onLiveDragPreview = [=, this](double start, double dy, bool copy) {
            note("liveDrag");
            previews.push_back({start, dy, copy, {}});
        };
        cb.onClearLiveDrag = [=] { note("clearLiveDrag"); };
        cb.onFinishMove = [=, this](double start, double dy, bool copy, const MiniDawClip& before) {
            note("finishMove");
            finishes.push_back({start, dy, copy, before});
        };
        cb.onCopyClip = [=] { note("copy"); };
        cb.onDuplicateAtEnd = [=] { note("duplicate"); };
        cb.onLinkedCrossfadeResize = [=, this](double length, MiniDawClipEdit::CrossfadeEdge edge) {
            note("xfadeResize");
            resizes.emplace_back(length, edge);
        };
        // Only notes the call, since looping needs a file length which the recorder does not have.
        cb.onToggleLoop = [=] { note("toggleLoop"); };
        return cb;
    }
};

} // namespace qv::audioeditor::gesturetest
