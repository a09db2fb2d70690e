#pragma once
// What the mode strip shows lit, asked by the text a test names it by: a pill's title (read through the
// pills' one table), or "Pause" and "Auto Fade", which are lit beside the pills. Any other text is unlit.
#include <string_view>

#include "model/json/JsonFwd.h"
#include "store/playback/TransportModes.h"

namespace qv::test {

inline bool litByName(const TransportModes& modes, std::string_view name) {
    if (name == "Pause") return modes.pauseLit();
    if (name == "Auto Fade") return modes.autoFadeLit();
    const auto pill = json::fromRaw<ModePillID>(name);
    return pill && modes.flags().count(*pill) != 0;
}

} // namespace qv::test
