/*
 * Keeps settings in two maps, one of decoded values and one of entries it could not decode, and
 * mirrors both to a JSON file. The constructor runs load, which fills the maps through decode or
 * hands an unusable file to keepAside, which renames it and leaves the maps empty. From then on
 * reads come from memory, while set and remove change the maps and rewrite the whole file through
 * writeLocked and encode. One mutex guards the maps and the last error. If the old file could not
 * be moved, keepOff_ blocks writing for the life of the object.
 */
#include "platform/settings/JsonFileSettingsStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"
#include "platform/core/RegularFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace qv {

namespace {
using Json = nlohmann::json;

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 3 bytes become four 6-bit digits. The reserved size rounds up to whole groups: 4 bytes give
// (4 + 2) / 3 * 4 = 8 characters.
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
    // One or two bytes are left: missing bits count as zero and '=' fills the group. The single
    // byte "M" (77) gives digits 19 and 16, hence "TQ==".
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

// Strict: whitespace, missing padding and foreign characters all fail. On false, out may already
// hold some bytes, so the caller must drop it. Empty input succeeds with empty output.
bool base64Decode(std::string_view in, std::string& out) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Whole groups only; this also keeps in[i + k] below inside the text.
    if (in.size() % 4 != 0) return false;
    out.clear();
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding counts only as the third or fourth character of the last group; anywhere
            // else '=' is refused.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                // Refuses a digit after padding, as in "TQ=A".
                if (pad) return false;
                v[k] = val(c);
                if (v[k] < 0) return false;
            }
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        // Each '=' means one byte less: "TQ==" yields one byte, a group with a single '=' two.
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return true;
}

// The type is written beside the value because JSON alone could not tell base64 data from a plain
// string; decodeValue chooses by it.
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

// The type name and the JSON kind must agree. A mismatch gives nothing, which decode treats as an
// entry to keep unread.
std::optional<SettingsValue> decodeValue(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto t = j.find("type");
    auto v = j.find("value");
    if (t == j.end() || v == j.end() || !t->is_string()) return std::nullopt;
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "bool" && v->is_boolean()) return SettingsValue{v->get<bool>()};
    if (type == "int" && v->is_number_integer()) return SettingsValue{v->get<std::int64_t>()};
    if (type == "double") {
        // Whole numbers pass too, so a hand-edited 1 under "double" reads as 1.0.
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

std::string JsonFileSettingsStore::encode(const Values& values, const UnknownEntries& unknown) {
    Json root = Json::object();
    root["format"] = "quorvales-settings";
    root["version"] = 1;
    Json& vals = root["values"] = Json::object();
    // Unread entries go in first, so a decoded value with the same key overwrites its unread one.
    for (const auto& [k, text] : unknown)
        vals[k] = Json::parse(text, nullptr, false);
    for (const auto& [k, v] : values)
        vals[k] = encodeValue(v);
    // Indents one tab per level. The replace handler turns bytes that are not UTF-8 into U+FFFD;
    // the default one would throw.
    return root.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

// Both maps are cleared only once the root and "values" prove to be objects, so a false result
// leaves them untouched. Single entries that do not decode still give true.
bool JsonFileSettingsStore::decode(std::string_view text, Values& out, UnknownEntries* unknown) {
    const auto parsed = parseBoundedJson(text);
    if (!parsed || !parsed->is_object()) return false;
    const Json& root = *parsed;
    auto vals = root.find("values");
    if (vals == root.end() || !vals->is_object()) return false;
    out.clear();
    if (unknown) unknown->clear();
    // An entry this version cannot read (a newer type, a hand edit) is kept as it was: it must neither take
    // the other settings with it nor vanish at the next write.
    for (auto it = vals->begin(); it != vals->end(); ++it) {
        if (auto v = decodeValue(it.value()))
            out.emplace(it.key(), std::move(*v));
        else if (unknown)
            unknown->emplace(it.key(), it.value().dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return true;
}

// Loading takes no lock, since no other thread can have the object yet.
JsonFileSettingsStore::JsonFileSettingsStore(std::filesystem::path path) : path_(std::move(path)) { load(); }

void JsonFileSettingsStore::load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Looks at the link itself, so a dangling link counts as present and is put aside below
    // instead of passing for a first start.
    const auto status = fs::symlink_status(path_, ec);
    if (ec || !fs::exists(status)) return;
    // Only a regular file is opened: a pipe would block the start-up and a device has no settings.
    const auto target = fs::status(path_, ec);
    if (ec || !fs::is_regular_file(target)) return keepAside("is not a file");
    int error = 0;
    const auto file = RegularFile::open(path_, &error);
    if (!file) return keepAside("cannot be read (" + describeOpenError(error) + ")");
    // Judged by the size of what was opened, before any of it is read.
    if (const auto problem = wholeReadSizeProblem(file->size())) return keepAside("is " + *problem);
    std::string text;
    if (!file->readAll(text, &error)) return keepAside("cannot be read (" + std::string(std::strerror(error)) + ")");
    if (!decode(text, values_, &unknown_)) return keepAside("is damaged");
}

void JsonFileSettingsStore::keepAside(const std::string& why) {
    namespace fs = std::filesystem;
    values_.clear();
    unknown_.clear();
    const std::string base = path_.filename().string() + ".damaged";
    fs::path aside;
    bool kept = false;
    int error = 0;
    // For "s.json" the names tried are "s.json.damaged", "s.json.damaged-2" and so on up to
    // "-999". Only a taken name (EEXIST) leads to the next one; any other error ends the search.
    for (int n = 1; n < 1000 && !kept; ++n) {
        aside = path_.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        error = renameWithoutReplacing(path_, aside);
        kept = error == 0;
        if (error && error != EEXIST) break;
    }
    std::string notice = "Settings reset to defaults: " + path_.filename().string() + " " + why;
    if (kept) {
        // A copy its owner cannot open would keep nothing worth keeping.
        std::error_code ec;
        // The link status keeps a moved link from having its target's permissions changed. A
        // failure here is ignored: the file is already kept.
        if (fs::is_regular_file(fs::symlink_status(aside, ec)))
            fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        notice += " · the old file is kept as " + aside.filename().string();
    } else {
        // Nothing is written over it this run: the next start tries again.
        notice += " · it could not be kept aside (" + std::string(std::strerror(error)) + ") and is left as it is";
        keepOff_ = true;
    }
    std::fprintf(stderr, "settings: %s\n", notice.c_str());
    loadNotice_ = std::move(notice);
}

// Returns a copy, so the caller holds nothing that a later set could change. A key whose entry did
// not decode reads as absent.
std::optional<SettingsValue> JsonFileSettingsStore::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Writes the file before returning, still under the lock, even when the value is the same. A
// failed write keeps the new value in memory and shows only in lastError.
void JsonFileSettingsStore::set(std::string_view key, SettingsValue value) {
    std::lock_guard lock(mutex_);
    // A key belongs to one map at a time: the new value takes the place of the unread entry.
    if (auto it = unknown_.find(key); it != unknown_.end()) unknown_.erase(it);
    values_.insert_or_assign(std::string(key), std::move(value));
    writeLocked();
}

// Also removes an entry that value() cannot show, which would otherwise be written back each time.
void JsonFileSettingsStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    auto unknown = unknown_.find(key);
    // Nothing stored under the key, so the file is not rewritten.
    if (it == values_.end() && unknown == unknown_.end()) return;
    if (it != values_.end()) values_.erase(it);
    if (unknown != unknown_.end()) unknown_.erase(unknown);
    writeLocked();
}

// Sorted, as the map is; keys of unread entries are left out.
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

// The caller must hold mutex_; it is not recursive, so locking again here would hang.
void JsonFileSettingsStore::writeLocked() {
    std::string err;
    // The old file still sits at path_ and a write would replace it. Changes then live in memory
    // only, and lastError says so.
    if (keepOff_) {
        lastError_ = "not written: " + path_.string() + " could not be kept aside";
        return;
    }
    // Writes all settings each time, so the first success after failures also saves the changes
    // those failures missed.
    if (writeFileAtomically(path_, encode(values_, unknown_), &err)) {
        lastError_.clear();
    } else {
        // Said once, not at every change while the folder stays unwritable.
        if (err != lastError_) std::fprintf(stderr, "settings: %s\n", err.c_str());
        lastError_ = err;
    }
}

} // namespace qv
