#include "model/json/JsonCodec.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qv::json {

std::string Path::string() const {
    std::vector<const Path*> chain;
    for (const Path* p = this; p; p = p->parent) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->index >= 0) {
            out += '[';
            out += std::to_string(p->index);
            out += ']';
        } else if (!p->key.empty()) {
            if (!out.empty()) out += '.';
            out += p->key;
        }
    }
    return out;
}

static std::string joinPath(const std::string& path, const std::string& message) {
    return path.empty() ? message : path + ": " + message;
}

DecodeError::DecodeError(std::string path, std::string message)
    : std::runtime_error(joinPath(path, message)), path_(std::move(path)), message_(std::move(message)) {}

EncodeError::EncodeError(std::string path, std::string message)
    : std::runtime_error(joinPath(path, message)), path_(std::move(path)), message_(std::move(message)) {}

EncodeError EncodeError::under(std::string_view key) const {
    std::string p(key);
    if (!path_.empty()) {
        if (path_[0] != '[') p += '.';
        p += path_;
    }
    return EncodeError(p, message_);
}

EncodeError EncodeError::underIndex(std::size_t index) const {
    std::string p = "[" + std::to_string(index) + "]";
    if (!path_.empty()) {
        if (path_[0] != '[') p += '.';
        p += path_;
    }
    return EncodeError(p, message_);
}

void failAt(const Path& path, std::string message) { throw DecodeError(path.string(), std::move(message)); }

const char* typeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unknown value";
    }
}

void failType(const Path& path, const Json& j, std::string_view expected) {
    failAt(path, "expected " + std::string(expected) + ", found " + typeName(j));
}

namespace {
thread_local DateStyle tDateStyle = DateStyle::iso8601;
}

DateStyle currentDateStyle() { return tDateStyle; }
ScopedDateStyle::ScopedDateStyle(DateStyle s) : previous_(tDateStyle) { tDateStyle = s; }
ScopedDateStyle::~ScopedDateStyle() { tDateStyle = previous_; }

double shortestFloat(float f) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

Json Codec<double>::encode(double v) {
    if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
    return v;
}

Json Codec<float>::encode(float v) {
    if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
    return shortestFloat(v);
}

Uuid Codec<Uuid>::decode(const Json& j, const Path& p) {
    if (!j.is_string()) failType(p, j, "a UUID string");
    if (auto u = Uuid::parse(j.get_ref<const std::string&>())) return *u;
    failAt(p, "not a UUID: \"" + j.get<std::string>() + "\"");
}

Date Codec<Date>::decode(const Json& j, const Path& p) {
    if (j.is_string()) {
        if (auto d = Date::parseIso8601(j.get_ref<const std::string&>())) return *d;
        failAt(p, "not an ISO-8601 date: \"" + j.get<std::string>() + "\"");
    }
    if (j.is_number()) return Date::fromReferenceSeconds(j.get<double>());
    failType(p, j, "a date");
}

Json Codec<Date>::encode(const Date& v) {
    if (!std::isfinite(v.secondsSince1970)) throw EncodeError("", "cannot write a non-finite date");
    if (currentDateStyle() == DateStyle::referenceSeconds) return v.referenceSeconds();
    return v.iso8601();
}

ObjectReader::ObjectReader(const Json& j, const Path& path) : j_(j), path_(path) {
    if (!j.is_object()) failType(path, j, "an object");
}

const Json* ObjectReader::find(std::string_view key) const {
    auto it = j_.find(key);
    if (it == j_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<Json> parse(std::string_view text, std::string* error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) { // syntax errors and numbers that overflow a double
        if (error) *error = std::string("not valid JSON: ") + e.what();
    }
    return std::nullopt;
}

std::string dumpPretty(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }
std::string dumpCompact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace qv::json
