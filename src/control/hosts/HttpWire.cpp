/*
 * Turns the raw bytes of one HTTP request into values and builds the bytes of its reply.
 * HttpConnection first uses the head-end search and the limit check while bytes are still
 * arriving, then passes the finished head through the UTF-8 check. From that text the body length
 * is read on its own, while the parsed request line and headers feed the client label and the
 * presented token. No state is kept between calls, and results of type string_view point into the
 * caller's bytes, so those must outlive them.
 */
#include "control/hosts/HttpWire.h"

#include <QString>

#include <charconv>
#include <vector>

#include "model/json/JsonCodec.h"
#include "platform/remote/TextCase.h"

namespace qv::http {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Already ends in CR LF, so both replies append it without kLineEnd; a second one would end the
// headers early.
constexpr std::string_view kAllowHeaders =
    "Access-Control-Allow-Headers: Content-Type, Authorization, X-Quorvales-Token, X-Quorvale-Token\r\n";

// The result has at least one element, even for empty text, which is why parseHead may call
// front() unchecked. Text ending in CR LF yields a last empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const auto end = text.find(kLineEnd);
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + kLineEnd.size());
    }
}

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// "+5" gives 5 and "-5" gives -5. "+-5" is refused, because after the plus is removed the minus
// counts as a digit and fails the check.
std::optional<std::int64_t> decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // One sign at most: from_chars takes no plus sign, and reads a minus itself.
    std::string_view digits = s;
    if (s.front() == '+') {
        s.remove_prefix(1);
        digits = s;
    } else if (s.front() == '-') {
        digits = s.substr(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t v = 0; // an overflow is reported
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

// HttpConnection passes the old buffer size minus 3, so a blank line split between two reads is
// found: after 100 searched bytes, the search resumes at 97.
std::optional<std::size_t> findHeadEnd(std::string_view buffer, std::size_t from) {
    if (from > buffer.size()) return std::nullopt;
    const auto at = buffer.find("\r\n\r\n", from);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

bool headMayEndWithinLimit(std::string_view buffer) {
    constexpr std::string_view kBlank = "\r\n\r\n";
    if (buffer.size() <= kHeadLimit) return true;
    // The blank line could begin at offset p <= limit only with the buffer ending in a part of it.
    for (std::size_t p = buffer.size() >= 3 ? buffer.size() - 3 : 0; p <= kHeadLimit; ++p)
        if (kBlank.substr(0, buffer.size() - p) == buffer.substr(p)) return true;
    return false;
}

std::string_view headText(std::string_view headBytes) {
    return json::isValidUtf8(headBytes) ? headBytes : std::string_view{};
}

std::int64_t parseContentLength(std::string_view head) {
    constexpr std::string_view kName = "content-length:";
    // Compared without mapping the line: no character outside ASCII lowers to one of the name's, nor to a
    // digit, a sign or a blank, so the name is matched in ASCII and the value read as it stands.
    const auto named = [&](std::string_view line) {
        if (line.size() < kName.size()) return false;
        for (std::size_t i = 0; i < kName.size(); ++i)
            if ((line[i] >= 'A' && line[i] <= 'Z' ? char(line[i] - 'A' + 'a') : line[i]) != kName[i]) return false;
        return true;
    };
    // The first matching line decides, even when its value is unreadable and gives 0. A minus sign
    // is kept, so the result can be negative.
    for (std::string_view line : splitLines(head))
        if (named(line)) return decimal(trimmed(line.substr(kName.size()))).value_or(0);
    return 0;
}

// Keys are stored lower-cased, so `name` must be given in lower case. The pointer is valid only
// while the head's entry exists.
const std::string* RequestHead::header(std::string_view name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
}

std::optional<RequestHead> parseHead(std::string_view head) {
    const auto lines = splitLines(head);
    std::vector<std::string_view> words;
    std::string_view rest = lines.front();
    // Runs of spaces make no empty words: "GET  /a" gives "GET" and "/a".
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        if (space != 0) words.push_back(rest.substr(0, space));
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    if (words.size() < 2) return std::nullopt;

    RequestHead r;
    r.method = remote::upperCased(words[0]);
    r.path = std::string(words[1].substr(0, words[1].find('?')));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Splits at the first colon only, so "Host: a:80" keeps "a:80" as its value.
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        r.headers[remote::lowerCased(trimmed(lines[i].substr(0, colon)))] =
            std::string(trimmed(lines[i].substr(colon + 1)));
    }
    return r;
}

std::string clientLabel(const RequestHead& head) {
    const std::string* v = head.header("x-forwarded-for");
    if (!v) v = head.header("user-agent");
    if (!v) return "client";
    const QString label = qtext(*v);
    // Counted in UTF-16 units, not bytes; a label within the limit returns its original bytes.
    if (label.size() <= kClientLabelLimit) return *v;
    // Never between the two halves of a character outside the basic plane.
    const qsizetype cut = label.at(kClientLabelLimit - 1).isHighSurrogate() ? kClientLabelLimit - 1 : kClientLabelLimit;
    return (label.left(cut) + QChar(0x2026)).toStdString();
}

std::optional<std::string> presentedToken(const RequestHead& head) {
    // A header that is present but empty still wins, giving an empty token rather than trying the
    // next one.
    if (const auto* v = head.header("x-quorvales-token")) return *v;
    if (const auto* v = head.header("x-quorvale-token")) return *v;
    const auto* auth = head.header("authorization");
    if (!auth) return std::nullopt;
    constexpr std::string_view kBearer = "Bearer ";
    std::string out;
    std::string_view rest = *auth;
    // Case-sensitive; a value without "Bearer " is returned whole.
    for (auto at = rest.find(kBearer); at != std::string_view::npos; at = rest.find(kBearer)) {
        out += rest.substr(0, at);
        rest.remove_prefix(at + kBearer.size());
    }
    out += rest;
    return out;
}

bool sameSecret(std::string_view presented, std::string_view secret) {
    // Also keeps the modulo below from dividing by zero.
    if (secret.empty()) return false;
    // Every presented byte is compared, matching or not, so the time taken tells nothing of how much of
    // the secret a guess got right.
    volatile unsigned char diff = presented.size() == secret.size() ? 0 : 1;
    // The modulo keeps the index in range when the presented text is longer. "abab" against "ab"
    // matches byte for byte, but the size difference has already set diff to 1.
    for (std::size_t i = 0; i < presented.size(); ++i)
        diff = diff | static_cast<unsigned char>(presented[i] ^ secret[i % secret.size()]);
    return diff == 0;
}

std::string_view reasonText(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

std::string jsonReply(int status, std::string_view json) {
    std::string out;
    out.reserve(320 + json.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += reasonText(status);
    out += kLineEnd;
    out += "Content-Type: application/json; charset=utf-8\r\n";
    out += "Content-Length: ";
    // Counts bytes, not characters, as Content-Length requires.
    out += std::to_string(json.size());
    out += kLineEnd;
    out += "Connection: close\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    out += kAllowHeaders;
    out += "X-Quorvales-API: 1.2.0\r\n";
    out += kLineEnd;
    out += json;
    return out;
}

std::string preflightReply() {
    std::string out = "HTTP/1.1 204 No Content\r\n"
                      "Access-Control-Allow-Origin: *\r\n"
                      "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
    out += kAllowHeaders;
    // The browser may cache this answer for 86400 seconds, one day.
    out += "Access-Control-Max-Age: 86400\r\n"
           "Content-Length: 0\r\n"
           "Connection: close\r\n"
           "\r\n";
    return out;
}

} // namespace qv::http
