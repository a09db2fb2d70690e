#pragma once
// Walks a keyed archive (a property list whose "$objects" table holds objects that point at one another
// by index) into the plain value tree. libplist reads binary and XML property lists alike, so no
// converter process is run. Any thread; nothing is kept between calls.
#include "import/qlab/PlainValue.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::qlab {

struct ArchiveLimits {
    /// Reference follows from the root; what lies deeper is missing (its cues are counted as cut).
    int maxDepth = 40;
    /// Values resolved over the whole walk, nested archives included: `nodesPerObject` for each object
    /// of the tables read, kept within the two bounds. A value costs one, and the texts, bytes and nested
    /// archives it copies one more for every 32 bytes. Shared objects are resolved (and copied) at every
    /// use, so a file of doubly shared references would otherwise cost 2^depth steps (and as much memory).
    std::size_t nodesPerObject = 16;
    std::size_t minResolvedNodes = 1'000'000;
    std::size_t maxResolvedNodes = 8'000'000;
    /// Containers and nested archives inside one another without a reference between them; bounds the
    /// recursion on crafted files.
    int maxNesting = 256;
};

struct DecodedArchive {
    PlainDict root;
    /// Cues (objects of a class ending in "Cue", groups aside) lost below the depth limit.
    int cutCues = 0;
};

enum class DecodeFailure {
    notArchive, // not a property list, no "$objects"/"$top"/"root", or the root is not a dictionary
    tooLarge,   // the resolved-node bound was reached, or the parse would have grown past its bound
    cancelled,  // the caller's cancel flag was raised
};

struct DecodeOutcome {
    std::optional<DecodedArchive> archive;
    DecodeFailure failure = DecodeFailure::notArchive;
};

namespace KeyedArchive {

/// Whether the bytes start like a property list this reader takes ("bplist00" or "<?xml").
bool looksLikePlist(std::string_view bytes);

/// Decodes archive bytes of either form into the plain value tree. A binary property list is parsed
/// only when the tree its shared objects expand into stays within a bound set by its size. Stops soon
/// after `cancel` (when given) is raised.
DecodeOutcome decode(std::string_view bytes, const ArchiveLimits& limits = {},
                     const std::atomic<bool>* cancel = nullptr);

} // namespace KeyedArchive

} // namespace qv::qlab
