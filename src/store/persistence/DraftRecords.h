#pragma once
// The records of the operator's work kept in files (ProjectDraft): the interface selection a restored show
// comes back to, the record beside each draft, snapshot and previous session, the content of those files,
// what a loader hands the store, and a snapshot as the recovery browser lists it. Pure values; any thread.
#include "model/ShowSet.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// Written into every meta record, whatever the program's own version.
inline constexpr std::string_view kDraftAppVersion = "0.2";

/// The interface selection that brings a restored show back where the operator left it.
/// Every field is optional when read.
struct DraftSessionUI {
    std::optional<std::string> workspaceMode; // "board" or "stacks"
    std::optional<std::string> activeStackId; // upper-case UUID text
    std::optional<std::int64_t> stackPlayhead;
    std::optional<std::string> selectedStackStepId; // UUID text
    std::optional<std::string> selectedButtonId;    // UUID text
    std::optional<std::int64_t> selectedGroupIndex;
    std::optional<std::int64_t> selectedPageIndex;

    /// The record a draft flush writes: workspace "stacks" or "board", the ids as UUID text (absent
    /// when absent), the playhead, the show's board index and that board's page index (0 when the
    /// board index names no board). Pure; any thread.
    static DraftSessionUI capture(const ShowSet& show, bool stacksWorkspace, const std::optional<Uuid>& activeStackId,
                                  std::int64_t stackPlayhead, const std::optional<Uuid>& selectedStackStepId,
                                  const std::optional<Uuid>& selectedButtonId);

    friend bool operator==(const DraftSessionUI&, const DraftSessionUI&) = default;
};

/// The record about a draft, snapshot or previous session.
struct DraftMeta {
    std::optional<std::string> projectPath; // the show document itself; absent without one
    std::string projectName;
    bool isDirty = false;
    Date lastDraftAt;
    std::optional<Date> lastSavedAt;
    std::string appVersion{kDraftAppVersion};
    std::optional<DraftSessionUI> session;
    std::optional<std::string> recoveryLabel; // snapshots only

    /// The meta record of a flush or snapshot of `show` at `now` (no recovery label). Any thread.
    static DraftMeta of(const ShowSet& show, const std::optional<std::filesystem::path>& projectPath, bool isDirty,
                        std::optional<Date> lastSavedAt, std::optional<DraftSessionUI> session, Date now);

    friend bool operator==(const DraftMeta&, const DraftMeta&) = default;
};

/// The content of a working-draft, previous-session or recovery file.
struct DraftBundle {
    DraftMeta meta;
    ShowSet show;
    friend bool operator==(const DraftBundle&, const DraftBundle&) = default;
};

/// What the loaders hand the store to install.
struct DraftRestoreResult {
    ShowSet show;
    std::optional<std::filesystem::path> setURL;
    bool isDirty = false;
    std::optional<Date> lastSavedAt;
    std::string message;
    std::optional<DraftSessionUI> session;
};

/// One readable snapshot, as the recovery browser lists it.
struct RecoveryEntry {
    std::filesystem::path url;
    Date date;         // the file's modification date, else the snapshot's lastDraftAt
    std::string label; // recoveryLabel, else the file name without its last extension
    std::string projectName;
    bool isDirty = false;
    std::int64_t stackSteps = 0;

    std::string id() const { return url.string(); }
    friend bool operator==(const RecoveryEntry&, const RecoveryEntry&) = default;
};

} // namespace qv

template <> struct qv::json::Codec<qv::DraftSessionUI> {
    static qv::DraftSessionUI decode(JsonView j, const Path& p);
    static void write(Writer& out, const qv::DraftSessionUI& v);
};

template <> struct qv::json::Codec<qv::DraftMeta> {
    static qv::DraftMeta decode(JsonView j, const Path& p);
    static void write(Writer& out, const qv::DraftMeta& v);
};

template <> struct qv::json::Codec<qv::DraftBundle> {
    static qv::DraftBundle decode(JsonView j, const Path& p);
    static void write(Writer& out, const qv::DraftBundle& v);
};
