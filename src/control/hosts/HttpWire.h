#pragma once
// HttpWire: the LAN host's side of HTTP/1.1, byte for byte: where a request head ends, what it says
// (request line, headers, Content-Length, the presented token) and the exact bytes of each reply. One
// request per connection, no keep-alive, no chunked bodies. Pure functions; the connections and the
// service use them.
//
// Threads: any.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::http {

/// The most bytes a head may have before its blank line; a longer one closes the connection.
inline constexpr std::size_t kHeadLimit = 262'144;
/// Bytes taken from the socket per read; the head limit is checked after each.
inline constexpr std::size_t kReadChunk = 65'536;
/// The largest body a request may announce; above it the answer is 413.
inline constexpr std::int64_t kBodyLimit = 65'536;

/// The offset of the first CR LF CR LF at or after `from`; none when the buffer holds none.
std::optional<std::size_t> findHeadEnd(std::string_view buffer, std::size_t from = 0);

/// Whether a buffer without a blank line may still hold a head within the limit: it is no longer than
/// the limit, or what follows the limit's last byte could begin the blank line. Decided by the bytes alone,
/// however the network split them.
bool headMayEndWithinLimit(std::string_view buffer);

/// The head as text: the bytes themselves when they are UTF-8, else empty.
std::string_view headText(std::string_view headBytes);

/// The announced body length: the first line (CR LF ends, empty lines dropped) whose lower-cased text
/// begins with "content-length:"; its rest trimmed of spaces and tabs, read as a decimal integer with an
/// optional sign. Empty, unreadable, overflowing or no such line: 0.
std::int64_t parseContentLength(std::string_view head);

struct RequestHead {
    /// The request line's first word, upper-cased.
    std::string method;
    /// Its second word, cut before the first "?".
    std::string path;
    /// Header names lower-cased and values trimmed of spaces and tabs; a later line of a name wins.
    std::map<std::string, std::string, std::less<>> headers;

    const std::string* header(std::string_view name) const;
};

/// The request line and headers; none when the request line has fewer than two words (an empty head
/// included).
std::optional<RequestHead> parseHead(std::string_view head);

/// The most characters of a client label; a longer one is cut there and ends in "…".
inline constexpr int kClientLabelLimit = 64;

/// Who sent it, for the operator: X-Forwarded-For, else User-Agent, else "client"; cut to the limit.
std::string clientLabel(const RequestHead& head);

/// The token the request presents: X-Quorvales-Token, else X-Quorvale-Token, else Authorization with
/// every "Bearer " taken out; none without any of them.
std::optional<std::string> presentedToken(const RequestHead& head);

/// Whether `presented` equals the non-empty `secret`, in a time that depends on the presented length only.
bool sameSecret(std::string_view presented, std::string_view secret);

/// "OK", "No Content", "Bad Request", "Unauthorized", "Not Found", "Payload Too Large", "Service
/// Unavailable"; "Error" for any other status.
std::string_view reasonText(int status);

/// A JSON reply: status line, content type, length, "Connection: close", the cross-origin headers and the
/// API version, a blank line, the body.
std::string jsonReply(int status, std::string_view json);

/// The reply to a preflight (OPTIONS): 204 with the cross-origin headers and no body.
std::string preflightReply();

} // namespace qv::http
