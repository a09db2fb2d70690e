#pragma once
// Letter case of the text remote clients send (methods, header names, paths, field values): full Unicode
// case mapping, as the clients' own platforms map it (a Kelvin sign lowers to "k"). Any thread.
#include <string>
#include <string_view>

namespace qv::remote {

/// `text` (UTF-8) lower-cased.
std::string lowerCased(std::string_view text);
/// `text` (UTF-8) upper-cased.
std::string upperCased(std::string_view text);

} // namespace qv::remote
