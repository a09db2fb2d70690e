#include "platform/settings/JsonFileSettingsStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace qv {

namespace {
using Json = nlohmann::json;

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool base64Decode(std::string_view in, std::string& out) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (in.size() % 4 != 0) return false;
    out.clear();
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return false;
                v[k] = val(c);
                if (v[k] < 0) return false;
            }
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return true;
}

Json encodeValue(const SettingsValue& v) {
    Json out = Json::object();
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) {
                out["type"] = "bool";
                out["value"] = x;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out["type"] = "int";
                out["value"] = x;
            } else if constexpr (std::is_same_v<T, double>) {
                out["type"] = "double";
                // JSON has no NaN or infinity; keep them as text so they survive a round trip.
                if (std::isfinite(x))
                    out["value"] = x;
                else
                    out["value"] = std::isnan(x) ? "nan" : (x > 0 ? "inf" : "-inf");
            } else if constexpr (std::is_same_v<T, std::string>) {
                out["type"] = "string";
                out["value"] = x;
            } else {
                out["type"] = "data";
                out["value"] = base64Encode(x.bytes);
            }
        },
        v);
    return out;
}

std::optional<SettingsValue> decodeValue(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto t = j.find("type");
    auto v = j.find("value");
    if (t == j.end() || v == j.end() || !t->is_string()) return std::nullopt;
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "bool" && v->is_boolean()) return SettingsValue{v->get<bool>()};
    if (type == "int" && v->is_number_integer()) return SettingsValue{v->get<std::int64_t>()};
    if (type == "double") {
        if (v->is_number()) return SettingsValue{v->get<double>()};
        if (v->is_string()) {
            const auto& s = v->get_ref<const std::string&>();
            if (s == "nan") return SettingsValue{std::nan("")};
            if (s == "inf") return SettingsValue{HUGE_VAL};
            if (s == "-inf") return SettingsValue{-HUGE_VAL};
        }
        return std::nullopt;
    }
    if (type == "string" && v->is_string()) return SettingsValue{v->get<std::string>()};
    if (type == "data" && v->is_string()) {
        std::string bytes;
        if (!base64Decode(v->get_ref<const std::string&>(), bytes)) return std::nullopt;
        return SettingsValue{SettingsData{std::move(bytes)}};
    }
    return std::nullopt;
}
} // namespace

std::string JsonFileSettingsStore::encode(const std::map<std::string, SettingsValue, std::less<>>& values) {
    Json root = Json::object();
    root["format"] = "quorvales-settings";
    root["version"] = 1;
    Json& vals = root["values"] = Json::object();
    for (const auto& [k, v] : values)
        vals[k] = encodeValue(v);
    return root.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

bool JsonFileSettingsStore::decode(std::string_view text, std::map<std::string, SettingsValue, std::less<>>& out) {
    const auto parsed = parseBoundedJson(text);
    if (!parsed || !parsed->is_object()) return false;
    const Json& root = *parsed;
    auto vals = root.find("values");
    if (vals == root.end() || !vals->is_object()) return false;
    out.clear();
    // One unreadable entry is dropped on its own; it must not take the other settings with it.
    for (auto it = vals->begin(); it != vals->end(); ++it)
        if (auto v = decodeValue(it.value())) out.emplace(it.key(), std::move(*v));
    return true;
}

JsonFileSettingsStore::JsonFileSettingsStore(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string text, err;
    if (readWholeFile(path_, text, &err) && decode(text, values_)) return;
    values_.clear();
    std::filesystem::path aside = path_;
    aside += ".damaged";
    std::filesystem::rename(path_, aside, ec);
    std::fprintf(stderr, "settings: %s could not be read; kept aside as %s\n", path_.c_str(), aside.c_str());
}

std::optional<SettingsValue> JsonFileSettingsStore::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonFileSettingsStore::set(std::string_view key, SettingsValue value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    writeLocked();
}

void JsonFileSettingsStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    writeLocked();
}

std::vector<std::string> JsonFileSettingsStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [k, v] : values_)
        out.push_back(k);
    return out;
}

std::string JsonFileSettingsStore::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void JsonFileSettingsStore::writeLocked() {
    std::string err;
    if (writeFileAtomically(path_, encode(values_), &err)) {
        lastError_.clear();
    } else {
        lastError_ = err;
        std::fprintf(stderr, "settings: %s\n", err.c_str());
    }
}

} // namespace qv
