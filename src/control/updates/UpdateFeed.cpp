/*
 * Turns the feed's texts into checked values, and a release into the alert shown to the operator.
 * The parsers return nothing for text they cannot read, and a document is refused as a whole when
 * one known member is malformed. parseFeedDocument runs the version through parseDottedVersion, so
 * compareDottedVersions can read any release it returns. No signature is verified here: that must
 * come before parseFeedDocument.
 */
#include "control/updates/UpdateFeed.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

constexpr std::size_t kMaxVersionNumbers = 8;
constexpr std::size_t kMaxVersionDigits = 9; // fits 32 bits
constexpr std::size_t kMaxNotesAddress = 2048;

bool isHttpsAddress(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    if (text.size() <= scheme.size() || text.size() > kMaxNotesAddress || !text.starts_with(scheme)) return false;
    if (text[scheme.size()] == '/') return false; // no host
    // Handed to the desktop to open: no spaces or control characters.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

} // namespace

std::optional<UpdateSigningKey> parseUpdateSigningKey(std::string_view text) {
    // sodium_init may be called repeatedly: it returns 1 once the library is set up, and only a
    // negative result is a failure.
    if (sodium_init() < 0) return std::nullopt;
    UpdateSigningKey key{};
    std::size_t length = 0;
    int status = -1;
    // The length alone picks the format: 32 bytes are 64 hex digits or 44 base64 characters. The
    // length macro counts a closing zero byte (45), hence the minus one. Any other length leaves
    // `status` at -1.
    if (text.size() == 2 * key.size()) {
        status = sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, nullptr);
    } else if (text.size() == sodium_base64_ENCODED_LEN(key.size(), sodium_base64_VARIANT_ORIGINAL) - 1) {
        status = sodium_base642bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, nullptr,
                                   sodium_base64_VARIANT_ORIGINAL);
    }
    // Neither decoder is given an end pointer, so a stray character makes it fail instead of
    // yielding a shorter key.
    if (status != 0 || length != key.size()) return std::nullopt;
    return key;
}

std::optional<std::vector<std::uint32_t>> parseDottedVersion(std::string_view text) {
    std::vector<std::uint32_t> numbers;
    while (true) {
        // For the last number find() gives npos, which min() turns into the rest of the text. A
        // trailing dot, as in "1.4.", leaves an empty part for the next turn, which refuses it.
        const auto dot = std::min(text.find('.'), text.size());
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > kMaxVersionDigits || numbers.size() == kMaxVersionNumbers)
            return std::nullopt;
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars takes no sign or space, but would stop early at any other character.
        if (error != std::errc{} || end != part.data() + part.size()) return std::nullopt;
        numbers.push_back(value);
        if (dot == text.size()) return numbers;
        text.remove_prefix(dot + 1);
    }
}

std::optional<std::strong_ordering> compareDottedVersions(std::string_view a, std::string_view b) {
    const auto left = parseDottedVersion(a);
    const auto right = parseDottedVersion(b);
    if (!left || !right) return std::nullopt;
    const std::size_t count = std::max(left->size(), right->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t l = i < left->size() ? (*left)[i] : 0;
        const std::uint32_t r = i < right->size() ? (*right)[i] : 0;
        // The first difference decides: "1.10" against "1.9" compares 10 with 9 at the second
        // number, where comparing text would put "1.10" first.
        if (l != r) return l <=> r;
    }
    return std::strong_ordering::equal;
}

std::optional<FeedRelease> parseFeedDocument(std::string_view bytes) {
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // fails the next test.
    const auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    FeedRelease release;
    const auto version = document.find("version");
    if (version == document.end() || !version->is_string()) return std::nullopt;
    release.version = version->get<std::string>();
    if (!parseDottedVersion(release.version)) return std::nullopt;
    // A build that is present but negative, fractional or null refuses the document. One above
    // INT64_MAX is capped, since the cast would otherwise turn it negative.
    if (const auto build = document.find("build"); build != document.end()) {
        if (build->is_number_unsigned())
            release.build = static_cast<std::int64_t>(std::min<std::uint64_t>(build->get<std::uint64_t>(), INT64_MAX));
        else if (build->is_number_integer() && build->get<std::int64_t>() >= 0)
            release.build = build->get<std::int64_t>();
        else
            return std::nullopt;
    }
    if (const auto notes = document.find("releaseNotes"); notes != document.end()) {
        if (!notes->is_string() || !isHttpsAddress(notes->get_ref<const std::string&>())) return std::nullopt;
        release.releaseNotes = notes->get<std::string>();
    }
    return release;
}

UpdateAlert updateAvailableAlert(const FeedRelease& release, std::string_view runningVersion) {
    UpdateAlert alert;
    alert.title = "Update Available";
    alert.message = "Quorvales " + release.version;
    if (release.build) alert.message += " (build " + std::to_string(*release.build) + ")";
    alert.message += " is available. This computer runs " + std::string(runningVersion) +
                     ".\nNothing has been downloaded or installed.";
    // "Later" comes last because dismissing an alert counts as its last button, which must not
    // open the notes.
    alert.buttons = release.releaseNotes.empty() ? std::vector<std::string>{"OK"}
                                                 : std::vector<std::string>{"Release Notes", "Later"};
    alert.style = UpdateAlert::Style::informational;
    return alert;
}

} // namespace qv
