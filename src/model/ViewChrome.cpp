/*
 * Derives the default pill order and visibility from the list of ModePillID cases, and uses both
 * to fill gaps in a ViewChrome.
 */
#include "model/ViewChrome.h"

#include "model/json/FieldCodec.h"

namespace qv {

std::vector<std::string> defaultModePillOrder() {
    std::vector<std::string> out;
    for (auto pill : json::allCases<ModePillID>())
        if (pill != ModePillID::resetPage) out.emplace_back(title(pill));
    return out;
}

std::map<std::string, bool> defaultModePillVisibility() {
    std::map<std::string, bool> out;
    for (auto pill : json::allCases<ModePillID>())
        out.emplace(title(pill), pill != ModePillID::resetPage);
    return out;
}

ViewChrome ViewChrome::normalized() const {
    ViewChrome out = *this;
    if (out.modePillOrder.empty()) out.modePillOrder = defaultModePillOrder();
    // try_emplace leaves an existing entry alone, so a pill set to hidden stays hidden; only
    // absent titles get the default.
    for (const auto& [title, visible] : defaultModePillVisibility())
        out.modePillVisible.try_emplace(title, visible);
    return out;
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<ViewChrome>;

} // namespace qv::json
