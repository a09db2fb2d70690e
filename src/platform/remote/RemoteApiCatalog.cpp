/*
 * Holds the fixed table of remote endpoints and derives a list of "METHOD /path" strings from it.
 * Since the list is built from the table on each call, a changed entry shows up in both.
 */
#include "platform/remote/RemoteApiCatalog.h"

namespace qv::remote {

const std::array<Endpoint, 19>& endpointCatalog() {
    // Static storage keeps the returned reference valid for the whole run, and constant data needs
    // no lock. The count is also part of the return type: a twentieth entry does not compile until
    // both are raised.
    static constexpr std::array<Endpoint, 19> list{{
        {"GET", "/v1/health", "Liveness probe"},
        {"GET", "/v1/info", "API contract + discovery"},
        {"GET", "/v1/status", "Show + transport snapshot"},
        {"GET", "/v1/boards", "Boards and pages index"},
        {"GET", "/v1/pads", "Pads on current page"},
        {"GET", "/v1/stacks", "Stacks, steps, playhead"},
        {"POST", "/v1/stop", "Hard stop all"},
        {"POST", "/v1/fade", "Fade stop all"},
        {"POST", "/v1/go", "Stacks GO (switches to Stacks)"},
        {"POST", "/v1/pause", "Toggle pause"},
        {"POST", "/v1/fire", "Fire pad by id or page index"},
        {"POST", "/v1/fire-selected", "Fire selected pad"},
        {"POST", "/v1/select-board", "Select board by index or letter"},
        {"POST", "/v1/select-page", "Select page index on current board"},
        {"POST", "/v1/select-stack", "Select active stack"},
        {"POST", "/v1/workspace", "board | stacks"},
        {"POST", "/v1/master-volume", "Master 0…1"},
        {"POST", "/v1/standby", "Move standby {delta:±1}"},
        {"POST", "/v1/reset-playhead", "Stack playhead → top"},
    }};
    return list;
}

std::vector<std::string> endpointTryList() {
    std::vector<std::string> out;
    // Keeps the table's order, so the first string is "GET /v1/health".
    for (const auto& e : endpointCatalog()) out.push_back(std::string(e.method) + " " + std::string(e.path));
    return out;
}

} // namespace qv::remote
