#include "platform/core/BoundedJson.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/FanOut.h"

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

/// Where the largest array among the shallow ones lies: its path from the root, its brackets and the text of
/// each of its elements. Found in one pass that builds nothing; arrays deeper than a show's boards are not
/// looked at.
struct LargestArray {
    Json::json_pointer path;
    std::size_t open = 0, close = 0; // the offsets of its "[" and of its "]"
    std::vector<std::string_view> elements;
};

std::optional<LargestArray> largestArray(std::string_view text) {
    constexpr std::size_t kDeepest = 4;
    struct Frame {
        bool array = false;
        std::size_t open = 0;
        std::string key;       // an object's member being read
        std::size_t index = 0; // an array's element being read
        std::size_t start = 0; // where that element's text began
        bool tracked = false;  // an array shallow enough to split
        std::vector<std::string_view> elements;
    };
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isBlank = [&](std::string_view s) { return std::all_of(s.begin(), s.end(), blank); };
    std::vector<Frame> stack;
    std::optional<LargestArray> best;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t begin = i + 1;
            bool escaped = false;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') escaped = true, ++i;
            if (i >= text.size()) return std::nullopt;
            std::size_t next = i + 1;
            while (next < text.size() && blank(text[next]))
                ++next;
            if (next < text.size() && text[next] == ':' && !stack.empty() && !stack.back().array) {
                if (escaped) return std::nullopt; // a key the path would have to unescape: no split
                stack.back().key.assign(text.substr(begin, i - begin));
            }
        } else if (c == '[' || c == '{') {
            Frame f;
            f.array = c == '[';
            f.open = i;
            f.start = i + 1;
            f.tracked = f.array && stack.size() < kDeepest;
            stack.push_back(std::move(f));
        } else if (c == ',' || c == ']' || c == '}') {
            if (stack.empty()) return std::nullopt;
            Frame& top = stack.back();
            if (top.array && top.tracked) {
                const auto element = text.substr(top.start, i - top.start);
                if (!isBlank(element)) top.elements.push_back(element);
                top.start = i + 1;
            }
            if (c == ',') {
                ++top.index;
                continue;
            }
            Frame done = std::move(stack.back());
            stack.pop_back();
            if (!done.tracked || done.elements.size() < 2 || (best && i - done.open <= best->close - best->open))
                continue;
            LargestArray found;
            for (const Frame& outer : stack)
                found.path.push_back(outer.array ? std::to_string(outer.index) : outer.key);
            found.open = done.open;
            found.close = i;
            found.elements = std::move(done.elements);
            best = std::move(found);
        }
    }
    return best;
}

/// The tree of a large text, its largest array's elements parsed on threads of their own; nothing when the
/// text does not split well or a part of it does not parse (the caller then parses it whole, for the
/// error's own words).
std::optional<Json> parseSideBySide(std::string_view text, int maxDepth) {
    const auto split = largestArray(text);
    if (!split || (split->close - split->open) * 2 < text.size()) return std::nullopt;
    const auto parsePart = [maxDepth](std::string_view part, Json& into) {
        BoundedDom dom(into, maxDepth);
        return Json::sax_parse(part, &dom) && dom.error().empty();
    };
    const auto& elements = split->elements;
    std::vector<Json> parsed(elements.size());
    std::vector<char> ok(elements.size(), 0);
    const std::size_t threads =
        std::min<std::size_t>({elements.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    Json root;
    bool restOk = false;
    // Share 0, here: the rest of the text around an emptied array; the others, the array's elements.
    fanOut(threads + 1, [&](std::size_t share) {
        if (share == 0) {
            std::string rest;
            rest.reserve(text.size() - (split->close - split->open) + 2);
            rest.append(text.substr(0, split->open + 1)).append(text.substr(split->close));
            restOk = parsePart(rest, root);
            return;
        }
        for (std::size_t e = share - 1; e < elements.size(); e += threads)
            ok[e] = parsePart(elements[e], parsed[e]);
    });
    if (!restOk || std::find(ok.begin(), ok.end(), 0) != ok.end() || !root.contains(split->path)) return std::nullopt;
    Json& array = root[split->path];
    if (!array.is_array() || !array.empty()) return std::nullopt;
    for (auto& element : parsed)
        array.push_back(std::move(element));
    return root;
}

} // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string* error, const JsonBounds& bounds) {
    if (const auto problem = wholeReadSizeProblem(text.size(), bounds.maxBytes)) {
        if (error) *error = "refused: the JSON is " + *problem;
        return std::nullopt;
    }
    // Past a bound the text is refused before any tree is built: a tree of millions of small values would
    // cost gigabytes before the parser got to its end.
    if (auto passed = passedBound(text, bounds)) {
        if (error) *error = std::move(*passed);
        return std::nullopt;
    }
    if (text.size() >= bounds.parallelFrom)
        if (auto root = parseSideBySide(text, bounds.maxDepth)) return root;
    Json root;
    BoundedDom dom(root, bounds.maxDepth);
    if (!Json::sax_parse(text, &dom) || !dom.error().empty()) {
        if (error) *error = dom.error().empty() ? "not valid JSON" : dom.error();
        return std::nullopt;
    }
    return root;
}

} // namespace qv
