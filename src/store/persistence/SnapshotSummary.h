#pragma once
// Internal to the persistence folder: what the recovery list shows of a snapshot file (its record and the
// number of its stack steps), read in one pass over the text that builds nothing of the show. Decoding a
// snapshot of a large show whole costs a tree of a million values; the list reads ten of them.
// Any thread; nothing throws.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "store/persistence/ProjectDraft.h"

namespace qv::persistence {

struct SnapshotSummary {
    ProjectDraft::Meta meta;
    std::int64_t stackSteps = 0;

    /// The summary of a snapshot file; nothing when it cannot be read, is not JSON, or holds no readable
    /// record or no show.
    static std::optional<SnapshotSummary> read(const std::filesystem::path& file);
};

} // namespace qv::persistence
