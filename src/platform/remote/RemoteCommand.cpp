// The LAN route grammar and the Bluetooth write format. Bodies are read with the bounded JSON reader (they
// come from the network); a body that is not a JSON object reads as an empty one.
#include "platform/remote/RemoteCommand.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/core/BoundedJson.h"
#include "platform/remote/TextCase.h"

namespace qv {

namespace {

using Json = nlohmann::json;

Json objectOf(std::string_view bytes) {
    auto json = bytes.empty() ? std::nullopt : parseBoundedJson(bytes);
    return json && json->is_object() ? std::move(*json) : Json::object();
}

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A number, truncated toward zero; absent for any other kind, text included, and for a value that is not
// finite or truncates outside the signed 64-bit range.
std::optional<std::int64_t> integerField(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return v->get<std::int64_t>();
    }
    if (!v->is_number_float()) return std::nullopt;
    const double t = std::trunc(v->get<double>());
    // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
    return std::int64_t(t);
}

std::optional<std::string> stringField(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

std::optional<Uuid> uuidField(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->is_string() ? Uuid::parse(v->get_ref<const std::string&>()) : std::nullopt;
}

std::optional<double> volumeField(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->is_number() ? std::optional<double>(v->get<double>()) : std::nullopt;
}

/// True when `path` is `route` or `route` without its "/v1" prefix.
bool names(std::string_view path, std::string_view route) {
    return path == route || path == route.substr(3);
}

std::optional<RemoteCommand::Value> getRoute(std::string_view path) {
    using C = RemoteCommand;
    if (names(path, "/v1/health")) return C::Health{};
    if (names(path, "/v1/info") || path == "/v1" || path == "/") return C::Info{};
    if (names(path, "/v1/status")) return C::Status{};
    if (names(path, "/v1/boards")) return C::Boards{};
    if (names(path, "/v1/pads")) return C::Pads{};
    if (names(path, "/v1/stacks")) return C::Stacks{};
    return std::nullopt;
}

std::optional<RemoteCommand::Value> postRoute(std::string_view path, std::string_view bodyBytes) {
    using C = RemoteCommand;
    // Field-less routes first: their body is read (as every body is) and ignored.
    const Json body = objectOf(bodyBytes);
    if (names(path, "/v1/stop")) return C::Stop{};
    if (names(path, "/v1/fade")) return C::Fade{};
    if (names(path, "/v1/go")) return C::Go{};
    if (names(path, "/v1/pause")) return C::Pause{};
    if (names(path, "/v1/fire-selected")) return C::FireSelected{};
    if (names(path, "/v1/fire")) return C::Fire{uuidField(body, "id"), integerField(body, "index")};
    if (names(path, "/v1/select-board")) return C::SelectBoard{integerField(body, "index"), stringField(body, "letter")};
    if (names(path, "/v1/select-page")) return C::SelectPage{integerField(body, "index")};
    if (names(path, "/v1/select-stack")) return C::SelectStack{uuidField(body, "id"), integerField(body, "index")};
    if (names(path, "/v1/workspace")) return C::Workspace{stringField(body, "mode")};
    if (names(path, "/v1/master-volume")) return C::MasterVolume{volumeField(body, "value")};
    if (names(path, "/v1/standby"))
        return C::MoveStandby{integerField(body, "delta").value_or(integerField(body, "by").value_or(0))};
    if (names(path, "/v1/reset-playhead")) return C::ResetPlayhead{};
    return std::nullopt;
}

} // namespace

RemoteCommand RemoteCommand::parse(std::string_view method, std::string_view path, std::string_view body) {
    const std::string key = remote::lowerCased(path);
    std::optional<Value> route;
    if (method == "GET") route = getRoute(key);
    else if (method == "POST") route = postRoute(key, body);
    if (route) return RemoteCommand{std::move(*route)};
    return RemoteCommand{Unknown{std::string(path)}};
}

RemoteCommand RemoteCommand::parseBle(std::string_view bytes) {
    const Json write = objectOf(bytes);
    const Json* opValue = member(write, "op");
    if (!opValue || !opValue->is_string()) return RemoteCommand{Unknown{"ble"}};
    const std::string op = remote::lowerCased(opValue->get_ref<const std::string&>());
    if (op == "stop") return RemoteCommand{Stop{}};
    if (op == "fade") return RemoteCommand{Fade{}};
    if (op == "go") return RemoteCommand{Go{}};
    if (op == "pause") return RemoteCommand{Pause{}};
    if (op == "fire") return RemoteCommand{Fire{uuidField(write, "id"), integerField(write, "index")}};
    // Only "delta": the LAN's "by" is not part of the companion's format.
    if (op == "standby") return RemoteCommand{MoveStandby{integerField(write, "delta").value_or(0)}};
    if (op == "reset") return RemoteCommand{ResetPlayhead{}};
    return RemoteCommand{Unknown{op}};
}

std::string_view name(const RemoteCommand& command) {
    static constexpr std::array<std::string_view, std::variant_size_v<RemoteCommand::Value>> names{
        "fire",   "selectBoard", "selectPage", "selectStack", "workspace", "masterVolume", "moveStandby",
        "unknown", "health",     "info",       "status",      "boards",    "pads",         "stacks",
        "stop",   "fade",        "go",         "pause",       "fireSelected", "resetPlayhead"};
    return names[command.value.index()];
}

} // namespace qv
