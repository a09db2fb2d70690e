/*
 * Builds replies and gives their JSON text: a non-empty text goes out as it stands, otherwise body
 * is dumped, with "{}" standing in when dumping throws.
 */
#include "platform/remote/RemoteResponse.h"

namespace qv {

RemoteResponse RemoteResponse::error(int status, std::string text) {
    return RemoteResponse{status, nlohmann::json{{"error", std::move(text)}}};
}

RemoteResponse RemoteResponse::written(int status, std::string text) {
    return RemoteResponse{status, nullptr, std::move(text)};
}

std::string RemoteResponse::jsonText() const {
    if (!text.empty()) return text;
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        return "{}";
    }
}

} // namespace qv
