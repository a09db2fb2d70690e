#pragma once
// Opens a keyed archive (a property list whose "$objects" table holds objects that point at one another
// by index) to be read in place (ArchiveValue.h): the binary form is read from its bytes with no tree
// built at all, references followed as values are read; libplist turns the XML form into the binary one
// first. No converter process is run. Any thread; nothing is kept between calls.
#include "import/qlab/ArchiveValue.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::qlab {

struct ArchiveLimits {
    /// Reference follows from the root (at most 64); what lies deeper is missing (its cues are counted as cut).
    int maxDepth = 40;
    /// Values resolved over the whole read, nested archives included: `nodesPerObject` for each object of
    /// the tables opened, kept within the two bounds. Shared objects are resolved again at every use, so a
    /// reader going through a file of doubly shared references would otherwise take 2^depth steps.
    std::size_t nodesPerObject = 16;
    std::size_t minResolvedNodes = 1'000'000;
    std::size_t maxResolvedNodes = 8'000'000;
    /// Containers and nested archives inside one another without a reference between them; bounds the
    /// recursion on crafted files.
    int maxNesting = 256;
};

enum class DecodeFailure {
    notArchive, // not a property list, no "$objects"/"$top"/"root", or the root is not a dictionary
    tooLarge,   // the resolved-node bound was reached, or the parse would have grown past its bound
    cancelled,  // the caller's cancel flag was raised
};

/// The parsed archive and the walk that reads it. Movable; its values stay valid when it moves.
class DecodedArchive {
public:
    explicit DecodedArchive(std::unique_ptr<Archive> archive);
    ~DecodedArchive();
    DecodedArchive(DecodedArchive&&) noexcept;
    DecodedArchive& operator=(DecodedArchive&&) noexcept;

    /// The root object, a dictionary.
    const Value& root() const;
    /// Cues (objects of a class ending in "Cue", groups aside) below the depth limit, as the reads met them.
    int cutCues() const;
    /// Why the reads stopped giving values (the resolved-node bound reached, or cancelled); nothing while
    /// they go on. Every value asked for after that is absent.
    std::optional<DecodeFailure> stopped() const;

private:
    std::unique_ptr<Archive> archive_;
};

struct DecodeOutcome {
    std::optional<DecodedArchive> archive;
    DecodeFailure failure = DecodeFailure::notArchive;
};

namespace KeyedArchive {

/// Whether the bytes start like a property list this reader takes ("bplist00" or "<?xml").
bool looksLikePlist(std::string_view bytes);

/// Opens archive bytes of either form, their root object for reading. A binary property list is taken only
/// when every object it reaches reads well and the tree a parser would make of it stays within a bound set
/// by its size. The reads stop soon after `cancel` (when given) is raised.
DecodeOutcome decode(std::string_view bytes, const ArchiveLimits& limits = {},
                     const std::atomic<bool>* cancel = nullptr);

} // namespace KeyedArchive

} // namespace qv::qlab
