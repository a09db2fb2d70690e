#pragma once
// Small rules shared by firing, the readouts and the cue stacks: whether a pad has a file, where its
// played range ends, and pieces of the status texts.
#include <algorithm>
#include <cstdio>
#include <string>

#include "model/SoundButton.h"
#include "store/core/StoreTypes.h"

namespace qv {

/// A file path that is present and not empty.
inline bool hasFile(const SoundButton& pad) { return pad.filePath && !pad.filePath->empty(); }

/// End of the played range in seconds: the mark-out, else the larger of the duration and the mark-in.
inline double playedEnd(const SoundButton& pad) {
    return pad.markOut ? *pad.markOut : std::max(pad.duration, pad.markIn);
}

/// The pad's title, or `word` ("pad", "cue", "empty") when it has none.
inline std::string titleOr(const SoundButton& pad, const char* word) { return pad.title.empty() ? word : pad.title; }

/// `value` with `decimals` digits after the point, as "%.*f" writes it.
inline std::string fixedText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/// The quantize grid as the dock and the status line name it ("1 Beat (1/4)" …).
inline std::string quantizeGridLabel(QuantizeGrid grid) {
    switch (grid) {
    case QuantizeGrid::bar: return "1 Bar";
    case QuantizeGrid::half: return "1/2 Note";
    case QuantizeGrid::beat: return "1 Beat (1/4)";
    case QuantizeGrid::eighth: return "1/8 Note";
    case QuantizeGrid::sixteenth: return "1/16 Note";
    }
    return "";
}

} // namespace qv
