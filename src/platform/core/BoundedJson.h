#pragma once
// JSON text from outside the program (show documents, settings copies, requests from the network,
// imported files) parsed within bounds: a size, a nesting depth and a number of values far above anything
// the program writes, past which the text is refused at once with a clear message. Without them a file of
// nested brackets, or of millions of small empty arrays, costs seconds and gigabytes before it fails.
// Any thread.
#include <cstddef>
#include <nlohmann/json.hpp>

#include "platform/core/RegularFile.h"
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct JsonBounds {
    /// A show of 10,000 pads with every effect set writes about 45 MB.
    std::size_t maxBytes = std::size_t(kMaxWholeReadBytes);
    /// A show nests about a dozen levels.
    int maxDepth = 128;
    /// Every value counts, containers and scalars alike: the 45 MB show holds about 1.3 million. They are
    /// counted in a scan that builds nothing, before the parse: a refused text costs no tree, and an accepted
    /// one at most some 60 to 100 bytes a value.
    std::size_t maxValues = 5'000'000;
    /// A text of this many bytes or more whose largest array (a show's boards) holds most of it is parsed on
    /// several threads, that array's elements side by side: the same tree, in a fraction of the time a start-up
    /// of a large show would wait for it.
    std::size_t parallelFrom = std::size_t(8) << 20;
};

/// The parsed value; nothing, with `error` saying why, for text that is not JSON or lies outside `bounds`.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string* error = nullptr,
                                               const JsonBounds& bounds = {});

} // namespace qv
