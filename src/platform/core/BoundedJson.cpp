#include "platform/core/BoundedJson.h"

#include <cstdio>

namespace qv {

namespace {

using Json = nlohmann::json;

/// Builds the tree as the library's own parser does, counting the depth on the way in and the values as
/// they come, and stopping the parse the moment either passes its bound.
class BoundedDom {
public:
    BoundedDom(Json& root, const JsonBounds& bounds)
        : dom_(root, false), maxDepth_(bounds.maxDepth), maxValues_(bounds.maxValues) {}

    bool null() { return counted() && dom_.null(); }
    bool boolean(bool v) { return counted() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return counted() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return counted() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return counted() && dom_.number_float(v, text);
    }
    bool string(Json::string_t& v) { return counted() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return counted() && dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error_ = std::string("not valid JSON: ") + e.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool enter() {
        if (!counted()) return false;
        if (++depth_ <= maxDepth_) return true;
        error_ = "refused: the JSON nests deeper than " + std::to_string(maxDepth_) + " levels";
        return false;
    }
    bool counted() {
        if (++values_ <= maxValues_) return true;
        error_ = "refused: the JSON holds more than " + std::to_string(maxValues_) + " values";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    std::size_t maxValues_;
    int depth_ = 0;
    std::size_t values_ = 0;
    std::string error_;
};

std::string sizeText(std::size_t bytes) {
    if (bytes < (1 << 20)) return std::to_string(bytes) + " bytes";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(1 << 20));
    return text;
}

} // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string* error, const JsonBounds& bounds) {
    if (text.size() > bounds.maxBytes) {
        if (error)
            *error = "refused: the JSON is " + sizeText(text.size()) + ", more than the " + sizeText(bounds.maxBytes) +
                     " a document may have";
        return std::nullopt;
    }
    Json root;
    BoundedDom dom(root, bounds);
    if (!Json::sax_parse(text, &dom) || !dom.error().empty()) {
        if (error) *error = dom.error().empty() ? "not valid JSON" : dom.error();
        return std::nullopt;
    }
    return root;
}

} // namespace qv
