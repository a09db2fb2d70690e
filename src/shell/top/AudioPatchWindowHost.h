#pragma once
// The Audio Patch window as the application reaches it: one window for the process, opened by the board
// proof and closed without a question by the store's closeAudioPatch (through the desktop service). The
// audio setup folder implements it; without one the proof has no patch window to draw.
#include <memory>
#include <optional>

#include "shell/ShellWindow.h"
#include "shell/top/PatchViewContext.h"

namespace qv {

class PlaybackDesktop;

class AudioPatchWindowHost : public ShellWindow {
public:
    /// The store groups the window edits, held while they live; another store's (or none) first drops a
    /// window built over the old ones.
    virtual void attach(std::optional<PatchViewContext> groups) = 0;
    /// Shows the window, building it on first use; nothing without a store.
    virtual void open() = 0;
    /// Orders the window out and drops it, asking nothing; the next open() builds a new one.
    virtual void closeWindow() = 0;
    virtual bool isOpen() const = 0;
};

/// The store's desktop service with the real patch window: closeAudioPatchWindow() closes `host`'s
/// window (nothing once the host is gone); the alert sound is `others`'.
std::shared_ptr<PlaybackDesktop> patchWindowDesktop(std::weak_ptr<AudioPatchWindowHost> host,
                                                    std::shared_ptr<PlaybackDesktop> others);

} // namespace qv
