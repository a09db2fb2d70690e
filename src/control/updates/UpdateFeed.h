#pragma once
// What the update feed holds, apart from the network: the build's signing key, the version document's
// format and the comparison of dotted version numbers. Plain values, any thread.
//
// The version document is a small JSON object, signed as it stands: a detached Ed25519 signature over its
// exact bytes (64 raw bytes) is served beside it, at its address with ".sig" added to the path.
//   {"version": "1.4.0", "build": 212, "releaseNotes": "https://example.org/releases/1.4.0"}
// "version" is required; "build" (a whole number, shown to the operator) and "releaseNotes" (an https
// address) are optional. Other members are ignored, so a later feed can add some.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/updates/UpdatePrompter.h"

namespace qv {

/// An Ed25519 public key.
using UpdateSigningKey = std::array<unsigned char, 32>;

/// 64 hex digits, or the key's 44-character base64 form (with its padding); nothing for any other text.
std::optional<UpdateSigningKey> parseUpdateSigningKey(std::string_view text);

/// "1.4.0" gives {1, 4, 0}: one to eight numbers of one to nine digits, joined by single dots. Nothing
/// for any other text ("v1.4", "1..4", "1.4-beta", "").
std::optional<std::vector<std::uint32_t>> parseDottedVersion(std::string_view text);
/// Number by number, a missing number counting as 0 ("1.2" equals "1.2.0", "1.10" is after "1.9");
/// nothing when either side is unreadable.
std::optional<std::strong_ordering> compareDottedVersions(std::string_view a, std::string_view b);

/// The release a version document announces.
struct FeedRelease {
    std::string version;
    std::optional<std::int64_t> build;
    /// Empty when the document names none.
    std::string releaseNotes;

    friend bool operator==(const FeedRelease&, const FeedRelease&) = default;
};

/// Reads a version document whose signature has been verified; nothing when it is not the format above.
std::optional<FeedRelease> parseFeedDocument(std::string_view bytes);

/// The alert that tells the operator about `release`: its first button opens the release notes when the
/// document names them.
UpdateAlert updateAvailableAlert(const FeedRelease& release, std::string_view runningVersion);

} // namespace qv
