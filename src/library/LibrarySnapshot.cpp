// The library snapshot's JSON form.
#include "library/LibrarySnapshot.h"

#include <QByteArray>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/BoundedJson.h"

namespace qv::library {

using nlohmann::json;

namespace {

// A read failure: the message names the member that did not read.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reference points into the parsed document, so it is valid only while that document lives.
// The lookup goes through find because nlohmann's const operator[] must not be given a key that is
// absent.
const json& member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw Refused(std::string("missing \"") + key + "\"");
    return *it;
}

// The type is checked before get, which would otherwise throw nlohmann's own error, one that does
// not name the key.
std::string text(const json& object, const char* key) {
    const json& v = member(object, key);
    if (!v.is_string()) throw Refused(std::string("\"") + key + "\" is not text");
    return v.get<std::string>();
}

Uuid uuid(const json& object, const char* key) {
    const auto id = Uuid::parse(text(object, key));
    if (!id) throw Refused(std::string("\"") + key + "\" is not an id");
    return *id;
}

// Whole numbers pass too: a duration written as 180 reads as 180.0.
double number(const json& object, const char* key) {
    const json& v = member(object, key);
    if (!v.is_number()) throw Refused(std::string("\"") + key + "\" is not a number");
    return v.get<double>();
}

std::int64_t integer(const json& object, const char* key) {
    const json& v = member(object, key);
    // nlohmann keeps a parsed non-negative number as unsigned, and get does not check the range:
    // 9223372036854775808, one past INT64_MAX, would come out negative. So this test has to
    // precede the conversion.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        throw Refused(std::string("\"") + key + "\" is too large");
    // True for signed and unsigned values alike, but not for one written with a fraction: 3
    // passes, 3.0 is refused.
    if (v.is_number_integer()) return v.get<std::int64_t>();
    throw Refused(std::string("\"") + key + "\" is not a whole number");
}

// Takes the value itself, not a key, because list elements and the top level have no key to name;
// `what` stands in for it in the message.
const json& objectAt(const json& v, const char* what) {
    if (!v.is_object()) throw Refused(std::string(what) + " is not an object");
    return v;
}

const json& arrayAt(const json& object, const char* key) {
    const json& v = member(object, key);
    if (!v.is_array()) throw Refused(std::string("\"") + key + "\" is not a list");
    return v;
}

// JSON has no NaN or infinity. nlohmann would write either as null, which number() refuses, so one
// bad duration would make the whole file unreadable at the next start.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

std::string encodeSnapshot(const MediaLibrarySnapshot& snapshot) {
    return encodeSnapshot(snapshot.roots, snapshot.tracks, snapshot.lastScan);
}

std::string encodeSnapshot(const std::vector<LibraryRoot>& rootList, const std::vector<LibraryTrack>& trackList,
                           const std::optional<Date>& lastScan) {
    // nlohmann's object keeps its keys sorted: the same library always writes the same bytes.
    json top = json::object();
    // The key is left out when there has been no scan; decodeSnapshot takes a missing key as no
    // date.
    if (lastScan) top["lastScan"] = lastScan->iso8601();
    json roots = json::array();
    for (const auto& r : rootList) {
        json o = {{"id", r.id.string()}, {"path", r.path}, {"watch", r.watch}, {"label", r.label}};
        if (r.bookmark) {
            // A bookmark is raw bytes, not necessarily UTF-8, hence Base64. The explicit size
            // keeps any zero bytes inside it.
            const QByteArray bytes(r.bookmark->data(), qsizetype(r.bookmark->size()));
            o["bookmark"] = bytes.toBase64().toStdString();
        }
        roots.push_back(std::move(o));
    }
    top["roots"] = std::move(roots);
    json tracks = json::array();
    for (const auto& t : trackList)
        tracks.push_back(json{{"duration", finite(t.duration)},
                          {"fileName", t.fileName},
                          {"fileSize", t.fileSize},
                          {"folder", t.folder},
                          {"id", t.id.string()},
                          {"modified", finite(t.modified)},
                          {"path", t.path},
                          {"relativePath", t.relativePath},
                          {"rootId", t.rootId.string()},
                          {"title", t.title}});
    top["tracks"] = std::move(tracks);
    // The replace handler matters because a Linux file name may hold any bytes, and the default
    // strict handler would throw on invalid UTF-8. The false leaves non-ASCII letters as they are
    // instead of escaping them.
    return top.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Fills a local snapshot and returns it only once every member has read. `error` is written only
// on failure, so a caller must not take its old content for a result.
std::optional<MediaLibrarySnapshot> decodeSnapshot(std::string_view bytes, std::string* error) {
    std::string why;
    const auto parsed = parseBoundedJson(bytes, &why);
    if (!parsed) {
        if (error) *error = why;
        return std::nullopt;
    }
    try {
        const json& top = objectAt(*parsed, "the file");
        MediaLibrarySnapshot s;
        // Missing and null both mean that no scan has been recorded; any other value must be a
        // date.
        if (const auto it = top.find("lastScan"); it != top.end() && !it->is_null()) {
            // A value that is not a string becomes an empty optional here, so it meets the same
            // refusal as text that does not parse.
            const auto date = it->is_string() ? Date::parseIso8601(it->get<std::string>()) : std::nullopt;
            if (!date) throw Refused("\"lastScan\" is not a date");
            s.lastScan = *date;
        }
        for (const json& v : arrayAt(top, "roots")) {
            const json& o = objectAt(v, "a root");
            LibraryRoot r;
            r.id = uuid(o, "id");
            r.path = text(o, "path");
            const json& watch = member(o, "watch");
            if (!watch.is_boolean()) throw Refused("\"watch\" is not true or false");
            r.watch = watch.get<bool>();
            r.label = text(o, "label");
            if (const auto it = o.find("bookmark"); it != o.end() && !it->is_null()) {
                if (!it->is_string()) throw Refused("\"bookmark\" is not text");
                // Without the abort flag Qt skips characters outside the Base64 alphabet and would
                // return altered bookmark bytes as if they were good.
                const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                                    QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) throw Refused("\"bookmark\" is not Base64");
                r.bookmark = decoded.decoded.toStdString();
            }
            s.roots.push_back(std::move(r));
        }
        // Only the keys asked for are looked at, so extra members in a track or root do not refuse
        // the file.
        for (const json& v : arrayAt(top, "tracks")) {
            const json& o = objectAt(v, "a track");
            LibraryTrack t;
            t.duration = number(o, "duration");
            t.fileName = text(o, "fileName");
            t.fileSize = integer(o, "fileSize");
            t.folder = text(o, "folder");
            t.id = uuid(o, "id");
            t.modified = number(o, "modified");
            t.path = text(o, "path");
            t.relativePath = text(o, "relativePath");
            t.rootId = uuid(o, "rootId");
            t.title = text(o, "title");
            s.tracks.push_back(std::move(t));
        }
        return s;
    } catch (const std::exception& e) {
        // Refused, or nlohmann's own type errors.
        if (error) *error = e.what();
        // Whatever roots and tracks had been read go with the local snapshot; the caller never
        // sees half a library.
        return std::nullopt;
    }
}

} // namespace qv::library
