#pragma once
// RemoteResponse: the store's answer to one RemoteCommand, an HTTP status (200, 400, 401, 404, 503) and a
// JSON object. The LAN host writes it as the reply; the Bluetooth host drops it. Any thread.
#include <nlohmann/json.hpp>
#include <string>

namespace qv {

struct RemoteResponse {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    /// The body already written as compact JSON (remote::JsonObjectText); `body` is then not used.
    std::string text;

    /// A failure: `status` with {"error": text}.
    static RemoteResponse error(int status, std::string text);
    /// `status` with a body written straight to text.
    static RemoteResponse written(int status, std::string text);
    /// The body as compact JSON; "{}" when it cannot be written (text that is not UTF-8).
    std::string jsonText() const;
};

} // namespace qv
