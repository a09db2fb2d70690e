#pragma once
// Clips of files for Audio Editor sessions in tests.
#include "model/audio_editor/MiniDawClip.h"

#include <filesystem>
#include <string>

namespace qv::test {

/// A clip of `file` on the timeline at `start`.
inline MiniDawClip fileClip(const std::filesystem::path& file, std::string name, double start, double duration) {
    MiniDawClip c;
    c.filePath = file.string();
    c.name = std::move(name);
    c.timelineStart = start;
    c.duration = duration;
    return c;
}

/// A clip named `name` of a file that does not exist, for edits that never read audio.
inline MiniDawClip namedClip(std::string name, double start, double duration, double fadeIn = 0, double fadeOut = 0) {
    MiniDawClip c = fileClip("/nowhere/" + name + ".wav", std::move(name), start, duration);
    c.fadeIn = fadeIn;
    c.fadeOut = fadeOut;
    return c;
}

} // namespace qv::test
