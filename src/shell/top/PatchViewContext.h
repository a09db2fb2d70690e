#pragma once
// What every region of the Audio Patch view is given, and what the application attaches the patch window
// to: the store groups it reads and edits through, and the sound's device lists. The regions keep no
// state; they redraw on these objects' change signals.
namespace qv {

class AudioPatch;
class LiveSound;
class Playback;
class ShellState;
class ShowDocument;

struct PatchViewContext {
    AudioPatch& patch;
    ShowDocument& document;
    ShellState& shell;
    Playback& playback;
    const LiveSound& live; // the store hands the sound out read-only
};

} // namespace qv
