#include "platform/core/BoundedJson.h"

#include <cstdio>

namespace qv {

namespace {

using Json = nlohmann::json;

/// Builds the tree as the library's own parser does, counting the depth on the way in and stopping the
/// parse the moment it passes the bound.
class BoundedDom {
public:
    BoundedDom(Json& root, int maxDepth) : dom_(root, false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) { return dom_.number_float(v, text); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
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
        if (++depth_ <= maxDepth_) return true;
        error_ = "refused: the JSON nests deeper than " + std::to_string(maxDepth_) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    int depth_ = 0;
    std::string error_;
};

/// Counts the values of the text (containers and scalars; an object's keys are not values) in one pass that
/// builds nothing, and the nesting on the way, and says which bound the text passes first, if any. Exact
/// for valid JSON; for other text the parser's own error follows.
std::optional<std::string> passedBound(std::string_view text, const JsonBounds& bounds) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t values = 0;
    int depth = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            while (p < end && *p != '"')
                p += *p == '\\' && p + 1 < end ? 2 : 1;
            if (p < end) ++p;
            const char* next = p;
            while (next < end && blank(*next))
                ++next;
            if (next < end && *next == ':') continue; // a key
        } else if (c == '[' || c == '{') {
            if (++depth > bounds.maxDepth)
                return "refused: the JSON nests deeper than " + std::to_string(bounds.maxDepth) + " levels";
        } else if (c == ']' || c == '}') {
            --depth;
            continue;
        } else if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
            while (p < end && !blank(*p) && *p != ',' && *p != ']' && *p != '}')
                ++p;
        } else {
            continue;
        }
        if (++values > bounds.maxValues)
            return "refused: the JSON holds more than " + std::to_string(bounds.maxValues) + " values";
    }
    return std::nullopt;
}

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
    // Past a bound the text is refused before any tree is built: a tree of millions of small values would
    // cost gigabytes before the parser got to its end.
    if (auto passed = passedBound(text, bounds)) {
        if (error) *error = std::move(*passed);
        return std::nullopt;
    }
    Json root;
    BoundedDom dom(root, bounds.maxDepth);
    if (!Json::sax_parse(text, &dom) || !dom.error().empty()) {
        if (error) *error = dom.error().empty() ? "not valid JSON" : dom.error();
        return std::nullopt;
    }
    return root;
}

} // namespace qv
