#pragma once
// A blank show whose first page's pads point at given files, for the benchmarks of media work.
#include <string>
#include <vector>

#include "model/ShowSet.h"

namespace qv::bench {

/// Pads 1, 2, … of the first page take `paths` in order; `duration` is the length each pad states (0:
/// unknown, as for a file never measured).
inline ShowSet showOnFiles(const std::vector<std::string>& paths, double duration = 0) {
    ShowSet show = ShowSet::empty("Bench");
    auto& pads = show.groups[0].pages[0].buttons;
    for (std::size_t i = 0; i < paths.size() && i < pads.size(); ++i) {
        pads[i].kind = ButtonKind::sound;
        pads[i].title = "Pad " + std::to_string(i + 1);
        pads[i].filePath = paths[i];
        pads[i].duration = duration;
    }
    return show;
}

} // namespace qv::bench
