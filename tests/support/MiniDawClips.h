#pragma once
// Clips of files for Audio Editor sessions in tests.
#include "model/MiniDawClip.h"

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

} // namespace qv::test
