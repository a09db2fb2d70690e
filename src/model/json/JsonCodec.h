#pragma once
// Decoding and encoding rules every show record shares:
//  - a required key that is missing, null or of the wrong JSON type fails the whole document, with
//    the path of the value in the message ("groups[2].pages[0].buttons[5].kind: ...");
//  - an optional key reads as absent when missing or null;
//  - keys a record does not define are ignored (and so not written back);
//  - optional fields are written only when present, never as null;
//  - enumerations are their raw-value strings;
//  - single-precision fields are written in the shortest text that reads back to the same float;
//  - a non-finite number cannot be written: encoding fails with the field's path.
// A record T gets its JSON form from its field list (FieldList.h), or by specialising Codec<T> with
//   static T decode(JsonView j, const Path& path);      // throws DecodeError
//   static void write(Writer& out, const T& value);      // throws EncodeError
// usually written with ObjectReader / ObjectWriter. Reading goes through a view of the value (JsonView.h),
// on the fast reader's tape for a text or on a tree; writing puts the text down as it goes (JsonWriter.h),
// the keys of every object sorted.
#include "model/CowVector.h"
#include "model/json/JsonDocument.h"
#include "model/json/JsonFwd.h"
#include "model/json/JsonView.h"
#include "model/json/JsonWriter.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv::json {

class DecodeError : public std::runtime_error {
public:
    DecodeError(std::string path, std::string message);
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }

private:
    std::string path_, message_;
};

class EncodeError : public std::runtime_error {
public:
    EncodeError(std::string path, std::string message);
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }
    /// The same failure one level further out ("key" + "." + inner path).
    EncodeError under(std::string_view key) const;
    EncodeError underIndex(std::size_t index) const;

private:
    std::string path_, message_;
};

[[noreturn]] void failAt(const Path& path, std::string message);
[[noreturn]] void failType(const Path& path, JsonView j, std::string_view expected);
const char* typeName(JsonView j);

/// Decodes with T's codec: through the view, or through a tree of the value for a codec that reads trees.
template <class T> T decodeAs(JsonView j, const Path& p) {
    if constexpr (std::is_invocable_v<decltype(&Codec<T>::decode), JsonView, const Path&>)
        return Codec<T>::decode(j, p);
    else
        return Codec<T>::decode(j.tree(), p);
}

/// The form of dates: show documents hold ISO-8601 text; copies kept in the settings store hold seconds
/// since 2001-01-01. A decoder is told which it reads and refuses the other (with the field's path), so
/// a number in a show document does not pass for a date.
enum class DateStyle { iso8601, referenceSeconds };
DateStyle currentDateStyle();
class ScopedDateStyle {
public:
    explicit ScopedDateStyle(DateStyle s);
    ~ScopedDateStyle();
    ScopedDateStyle(const ScopedDateStyle&) = delete;
    ScopedDateStyle& operator=(const ScopedDateStyle&) = delete;

private:
    DateStyle previous_;
};

/// The double that prints as the shortest text reading back to `f` (0.35f -> 0.35).
double shortestFloat(float f);

// ---- codecs ------------------------------------------------------------------------------------

template <> struct Codec<bool> {
    static bool decode(JsonView j, const Path& p) {
        if (!j.is_boolean()) failType(p, j, "a boolean");
        return j.get<bool>();
    }
    static void write(Writer& out, bool v) { out.boolean(v); }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T decode(JsonView j, const Path& p) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                const auto v = j.get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    failAt(p, "number " + std::to_string(v) + " does not fit");
                return static_cast<T>(v);
            }
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0) failAt(p, "number " + std::to_string(v) + " does not fit");
                if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    failAt(p, "number " + std::to_string(v) + " does not fit");
            } else {
                if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    failAt(p, "number " + std::to_string(v) + " does not fit");
            }
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            // An integral value written as 6.0 still reads as 6.
            const double d = j.get<double>();
            if (d == static_cast<double>(static_cast<long double>(d)) && d >= -9.2e18 && d <= 9.2e18 &&
                static_cast<double>(static_cast<std::int64_t>(d)) == d) {
                Json asInt = static_cast<std::int64_t>(d);
                return decode(asInt, p);
            }
            failAt(p, "expected an integer, found " + j.dump());
        }
        failType(p, j, "an integer");
    }
    static void write(Writer& out, T v) {
        if constexpr (std::is_signed_v<T>)
            out.integer(static_cast<std::int64_t>(v));
        else
            out.unsignedInteger(static_cast<std::uint64_t>(v));
    }
};

template <> struct Codec<double> {
    static double decode(JsonView j, const Path& p) {
        if (!j.is_number()) failType(p, j, "a number");
        const double d = j.get<double>();
        // A number too large for a double (1e400) would read as infinity and could never be written back.
        if (!std::isfinite(d)) failAt(p, "number " + j.dump() + " does not fit");
        return d;
    }
    static void write(Writer& out, double v);
};

template <> struct Codec<float> {
    static float decode(JsonView j, const Path& p) {
        if (!j.is_number()) failType(p, j, "a number");
        const float f = static_cast<float>(j.get<double>());
        if (!std::isfinite(f)) failAt(p, "number " + j.dump() + " does not fit");
        return f;
    }
    static void write(Writer& out, float v);
};

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

template <> struct Codec<std::string> {
    static std::string decode(JsonView j, const Path& p) {
        if (!j.is_string()) failType(p, j, "a string");
        return j.get<std::string>();
    }
    /// Text that is not UTF-8 (a file name in another encoding) cannot be written as it is: the
    /// writer would have to alter it, and the path would no longer name the file.
    static void write(Writer& out, const std::string& v);
};

template <> struct Codec<Uuid> {
    static Uuid decode(JsonView j, const Path& p);
    static void write(Writer& out, const Uuid& v) {
        const auto text = v.text();
        out.plainString(std::string_view(text.data(), text.size()));
    }
};

template <> struct Codec<Date> {
    static Date decode(JsonView j, const Path& p);
    static void write(Writer& out, const Date& v);
};

template <StringEnum E> struct Codec<E> {
    static E decode(JsonView j, const Path& p) {
        if (!j.is_string()) failType(p, j, "a string");
        if (auto v = fromRaw<E>(j.text())) return *v;
        failAt(p, "unknown value \"" + j.get<std::string>() + "\"");
    }
    static void write(Writer& out, E v) {
        static_assert(
            [] {
                for (const auto& [e, raw] : EnumStrings<E>::items)
                    for (const char c : raw)
                        if (needsEscape(c)) return false;
                return true;
            }(),
            "a raw value is written without escapes");
        out.plainString(toRaw(v));
    }
};

/// An array of each element's form; an element's error names its index.
template <class T, class Range> void writeElements(Writer& out, const Range& v) {
    out.beginArray();
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            Codec<T>::write(out, v[i]);
        } catch (const EncodeError& e) {
            throw e.underIndex(i);
        }
    }
    out.endArray();
}

/// Whether an array's elements are decoded side by side: a large array on a tape (a show's boards), not
/// inside another decoded so.
bool decodedSideBySide(JsonView array);
/// Runs `one(i)` for each i below `count` on several threads, each in this thread's date form, and then
/// throws what the first element to fail threw, as decoding them one after another would have.
void decodeSideBySide(std::size_t count, const std::function<void(std::size_t)>& one);

template <class T> struct Codec<std::vector<T>> {
    static std::vector<T> decode(JsonView j, const Path& p) {
        if (!j.is_array()) failType(p, j, "an array");
        std::vector<T> out;
        if (decodedSideBySide(j)) {
            const std::vector<JsonView> elements(j.begin(), j.end());
            std::vector<std::optional<T>> decoded(elements.size());
            decodeSideBySide(elements.size(), [&](std::size_t i) {
                const Path ep = p.index_(static_cast<long long>(i));
                decoded[i] = decodeAs<T>(elements[i], ep);
            });
            out.reserve(elements.size());
            for (auto& e : decoded)
                out.push_back(std::move(*e));
            return out;
        }
        out.reserve(j.size());
        long long i = 0;
        for (const JsonView e : j) {
            const Path ep = p.index_(i++);
            out.push_back(decodeAs<T>(e, ep));
        }
        return out;
    }
    static void write(Writer& out, const std::vector<T>& v) { writeElements<T>(out, v); }
};

template <class T> struct Codec<CowVector<T>> {
    static CowVector<T> decode(JsonView j, const Path& p) { return Codec<std::vector<T>>::decode(j, p); }
    static void write(Writer& out, const CowVector<T>& v) { writeElements<T>(out, v); }
};

template <class T> struct Codec<std::map<std::string, T>> {
    static std::map<std::string, T> decode(JsonView j, const Path& p);
    /// The map's order is the keys' byte order: the order the writer wants.
    static void write(Writer& out, const std::map<std::string, T>& v) {
        out.beginObject();
        for (const auto& [k, e] : v) {
            if (!isValidUtf8(k)) throw EncodeError("", "cannot write a key that is not UTF-8 text");
            out.key(k);
            try {
                Codec<T>::write(out, e);
            } catch (const EncodeError& err) {
                throw err.under(k);
            }
        }
        out.endObject();
    }
};

template <class T> T decode(JsonView j, const Path& p) { return decodeAs<T>(j, p); }

// ---- record helpers ----------------------------------------------------------------------------

/// Reads the keys of one JSON object that stands for a record. Where a text gives a key twice, its last
/// value is the one read. Readers of one thread are dropped in the order opposite to their making (a
/// record's reader outlives those of its fields), as the codecs' calls nest: they share one index.
class ObjectReader {
public:
    /// Fails (DecodeError) when `j` is not an object.
    ObjectReader(JsonView j, const Path& path);
    ~ObjectReader();
    ObjectReader(const ObjectReader&) = delete;
    ObjectReader& operator=(const ObjectReader&) = delete;

    /// The value under `key`; missing, null or mistyped fails.
    template <class T> T required(std::string_view key) const {
        const Path p = path_.key_(key);
        const auto v = member(key);
        if (!v) failAt(p, "required key is missing");
        if (v->is_null()) failAt(p, "required value is null");
        return decodeAs<T>(*v, p);
    }

    /// The value under `key`, or nothing when missing or null; a mistyped value still fails.
    template <class T> std::optional<T> optional(std::string_view key) const {
        const auto v = find(key);
        if (!v) return std::nullopt;
        const Path p = path_.key_(key);
        return decodeAs<T>(*v, p);
    }

    /// `optional(key)` with a default filled in.
    template <class T> T value(std::string_view key, T fallback) const {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    /// The raw value under `key`, or nothing when missing or null.
    std::optional<JsonView> find(std::string_view key) const {
        auto v = member(key);
        if (v && v->is_null()) v.reset();
        return v;
    }
    /// The raw value under `key`, null or not, or nothing when missing.
    std::optional<JsonView> member(std::string_view key) const;
    bool has(std::string_view key) const { return find(key).has_value(); }
    /// Calls `f(key, value)` for each key of the object once, in the keys' byte order.
    template <class F> void forEachMember(F&& f) const;
    JsonView json() const { return j_; }
    const Path& path() const { return path_; }
    Path child(std::string_view key) const { return path_.key_(key); }
    [[noreturn]] void fail(std::string_view key, std::string message) const {
        failAt(path_.key_(key), std::move(message));
    }

    /// A key of the object and the place of its value, in the index a reader keeps of a large object on a
    /// tape.
    struct Member {
        std::uint64_t prefix; // the key's first bytes as a number that sorts as they do
        const char* key;
        std::uint32_t size; // the key's
        std::uint32_t at;   // the value's
        std::string_view keyText() const { return {key, size}; }
    };

private:
    const Member* indexBegin() const;

    JsonView j_;
    const Path& path_;
    // The reader's stretch of the thread's index, for a large object on a tape (a tree finds its own keys,
    // a small object is looked through).
    std::size_t first_ = 0, count_ = 0;
    bool indexed_ = false;
};

template <class F> void ObjectReader::forEachMember(F&& f) const {
    if (!indexed_) {
        j_.forEachMember(f);
        return;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        const Member m = indexBegin()[i]; // the index may move as the value's own readers add to it
        f(m.keyText(), j_.at(m.at));
    }
}

template <class T> std::map<std::string, T> Codec<std::map<std::string, T>>::decode(JsonView j, const Path& p) {
    const ObjectReader r(j, p);
    std::map<std::string, T> out;
    r.forEachMember([&](std::string_view key, JsonView value) {
        const Path ep = p.key_(key);
        out.emplace(std::string(key), decodeAs<T>(value, ep));
    });
    return out;
}

/// Writes the object of one record: the record gives its fields in any order (the values by reference:
/// they must live until end()), and they are written with their keys sorted, as the shows have always
/// been written. A key given twice is written once, with its last value. Encoding failures are reported
/// with the key prefixed. Nothing else may be written to the writer until end().
class ObjectWriter {
public:
    /// Opens the object: fields given in key order are written as they come; the first one out of order (or
    /// given twice) drops what was written, and end() writes them all sorted.
    explicit ObjectWriter(Writer& out) : out_(out), first_(out.fieldCount()) {
        out_.beginObject();
        mark_ = out_.written();
    }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    template <class T> void set(std::string_view key, const T& v) {
        out_.addField(Writer::Field{key, &v, &writeField<T>});
        if (!streaming_ || !inOrder(key)) return;
        out_.plainKey(key);
        try {
            Codec<T>::write(out_, v);
        } catch (const EncodeError& e) {
            throw e.under(key);
        }
    }
    /// A value that would be gone before end().
    template <class T> void set(std::string_view key, const T&& v) = delete;
    template <class T> void setOptional(std::string_view key, const std::optional<T>& v) {
        if (v) set(key, *v);
    }
    template <class T> void setOptional(std::string_view key, const std::optional<T>&& v) = delete;
    /// Writes the object.
    void end();

private:
    template <class T> static void writeField(Writer& out, const void* v) {
        Codec<T>::write(out, *static_cast<const T*>(v));
    }

    /// Whether `key` comes after the keys written so far; if not, what was written is dropped.
    bool inOrder(std::string_view key) {
        if (out_.fieldCount() - 1 > first_ && !keyBefore(last_, key)) {
            out_.rewindObject(mark_);
            streaming_ = false;
            return false;
        }
        last_ = key;
        return true;
    }

    Writer& out_;
    std::size_t first_;
    std::size_t mark_ = 0;
    std::string_view last_;
    bool streaming_ = true;
};

// ---- whole documents ---------------------------------------------------------------------------

template <class T> struct Decoded {
    std::optional<T> value;
    std::string error; // "path: message" on failure
    explicit operator bool() const { return value.has_value(); }
};

struct Encoded {
    std::optional<std::string> text;
    std::string error;
    explicit operator bool() const { return text.has_value(); }
};

/// Parses JSON text; nothing (with `error`) on a syntax error, or at once for text beyond the bounds
/// of outside JSON (platform/core/BoundedJson.h: far larger or deeper than any show).
std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

/// Decodes a document whose dates are in the form `dates` (show documents: ISO-8601 text).
template <class T> Decoded<T> decodeJson(JsonView j, DateStyle dates = DateStyle::iso8601) {
    Decoded<T> out;
    ScopedDateStyle style(dates);
    try {
        const Path root;
        out.value = decodeAs<T>(j, root);
    } catch (const DecodeError& e) {
        out.error = e.what();
    } catch (const std::exception& e) {
        out.error = std::string("cannot decode: ") + e.what();
    }
    return out;
}

/// Reads the text with the tree parser, and the records from its tree.
template <class T> Decoded<T> decodeTree(std::string_view text, DateStyle dates = DateStyle::iso8601) {
    std::string err;
    auto j = parse(text, &err);
    if (!j) return Decoded<T>{std::nullopt, err};
    return decodeJson<T>(*j, dates);
}

/// Reads the text with the fast reader, or with the tree parser where the fast one leaves it (text that is
/// not JSON or lies near a bound: the refusal is the tree parser's, in its words).
template <class T> Decoded<T> decodeText(std::string_view text, DateStyle dates = DateStyle::iso8601) {
    if (const auto document = JsonDocument::read(text)) return decodeJson<T>(document->root(), dates);
    return decodeTree<T>(text, dates);
}
/// As decodeText of the string's bytes, read where they lie when the string has room past them (a whole
/// file's read does).
template <class T> Decoded<T> decodeText(const std::string& text, DateStyle dates = DateStyle::iso8601) {
    if (const auto document = JsonDocument::read(text, text.capacity() - text.size()))
        return decodeJson<T>(document->root(), dates);
    return decodeTree<T>(text, dates);
}
template <class T> Decoded<T> decodeText(const char* text, DateStyle dates = DateStyle::iso8601) {
    return decodeText<T>(std::string_view(text), dates);
}

/// Writes `v` with `w`, dates in the form `dates`, media paths in the form `paths` (none: as stored);
/// false with `error` saying why.
template <class T>
bool writeDocument(Writer& w, const T& v, DateStyle dates, const PathForm* paths, std::string& error) {
    ScopedDateStyle scoped(dates);
    try {
        w.setPathForm(paths);
        Codec<T>::write(w, v);
        return true;
    } catch (const EncodeError& e) {
        error = e.what();
        return false;
    }
}

/// `v` as text in `style`, dates in the form `dates`, media paths in the form `paths`: the text, or nothing
/// with `error` saying why.
template <class T>
Encoded writeText(const T& v, Writer::Style style, DateStyle dates, const PathForm* paths = nullptr) {
    Encoded out;
    Writer w(style);
    if (writeDocument(w, v, dates, paths, out.error)) out.text = w.take();
    return out;
}

/// Pretty-printed, keys of every object sorted, dates as ISO-8601 text (show documents), media paths in the
/// form `paths` when given.
template <class T> Encoded encodePretty(const T& v, const PathForm* paths = nullptr) {
    return writeText(v, Writer::Style::pretty, DateStyle::iso8601, paths);
}

/// As encodePretty, into `into`, whose text it then is (empty on failure, with `error` saying why): the
/// memory stays for the next document written into it.
template <class T>
bool encodePrettyInto(TextBuffer& into, const T& v, const PathForm* paths = nullptr, std::string* error = nullptr) {
    Writer w(Writer::Style::pretty, into);
    std::string failure;
    if (!writeDocument(w, v, DateStyle::iso8601, paths, failure)) {
        if (error) *error = std::move(failure);
        return false;
    }
    w.finish();
    return true;
}

/// Compact, keys sorted, dates as seconds since 2001 (copies in the settings store).
template <class T> Encoded encodeCompact(const T& v) {
    return writeText(v, Writer::Style::compact, DateStyle::referenceSeconds);
}

/// The tree of what `v` writes (dates in the form `dates`), for code that looks into it.
template <class T>
std::optional<Json> encodeJson(const T& v, std::string* error = nullptr, DateStyle dates = DateStyle::iso8601) {
    auto text = writeText(v, Writer::Style::compact, dates);
    if (!text) {
        if (error) *error = text.error;
        return std::nullopt;
    }
    return Json::parse(*text.text);
}

/// The tree of what `v` writes, dates in the current form; throws EncodeError.
template <class T> Json encode(const T& v) {
    Writer w(Writer::Style::compact);
    Codec<T>::write(w, v);
    return Json::parse(w.take());
}

/// A tree as text: pretty-printed with sorted keys, or compact.
std::string dumpPretty(const Json& j);
std::string dumpCompact(const Json& j);

} // namespace qv::json
