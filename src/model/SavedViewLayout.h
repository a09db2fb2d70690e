#pragma once
// Named snapshots of the main window's view (chrome, workspace, rails, tile options, step-list
// columns) that the operator saves and recalls; kept in the settings store, not in the show.
#include "model/ViewChrome.h"
#include "model/WorkspaceMode.h"
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>

namespace qv {

/// The rails of one workspace. The store supplies the widths and their limits.
struct WorkspaceChromeState {
    bool leftOpen = true;
    bool rightOpen = true;
    bool stageFocus = false;
    double leftWidth = 0;  // points
    double rightWidth = 0; // points

    friend bool operator==(const WorkspaceChromeState&, const WorkspaceChromeState&) = default;
};

/// The optional columns of the cue-stack step list that are shown.
struct StackListColumns {
    bool number = true;
    bool pre = true;
    bool dur = true;
    bool post = true;
    bool cont = true;
    bool key = true;
    bool flags = true;
    bool notesIcon = true;

    friend bool operator==(const StackListColumns&, const StackListColumns&) = default;
};

struct ViewLayoutSnapshot {
    ViewChrome chrome;
    WorkspaceMode workspace = WorkspaceMode::board;
    WorkspaceChromeState board;
    WorkspaceChromeState stacks;
    double boardHeroHeight = 0;
    double stackStripHeight = 0;
    bool showSubtitle = true;
    bool showDuration = true;
    bool showHotkey = true;
    bool showEmptyTitles = true;
    bool padKeys = true;
    StackListColumns stackColumns;
    bool heroGameClock = true;
    bool heroShotClock = true;

    friend bool operator==(const ViewLayoutSnapshot&, const ViewLayoutSnapshot&) = default;
};

struct SavedViewLayout {
    Uuid id = Uuid::random();
    std::string name;
    std::optional<std::string> factoryKey; // key of a built-in layout
    ViewLayoutSnapshot snapshot;

    friend bool operator==(const SavedViewLayout&, const SavedViewLayout&) = default;
};

} // namespace qv

/// Every key is required and always written, except `SavedViewLayout.factoryKey` (optional).
template <> struct qv::json::Fields<qv::WorkspaceChromeState> {
    using T = qv::WorkspaceChromeState;
    static constexpr auto list =
        fieldList(req("leftOpen", &T::leftOpen), req("rightOpen", &T::rightOpen), req("stageFocus", &T::stageFocus),
                  req("leftWidth", &T::leftWidth), req("rightWidth", &T::rightWidth));
};

extern template struct qv::json::FieldCodec<qv::WorkspaceChromeState>;

template <> struct qv::json::Fields<qv::StackListColumns> {
    using T = qv::StackListColumns;
    static constexpr auto list =
        fieldList(req("number", &T::number), req("pre", &T::pre), req("dur", &T::dur), req("post", &T::post),
                  req("cont", &T::cont), req("key", &T::key), req("flags", &T::flags), req("notesIcon", &T::notesIcon));
};

extern template struct qv::json::FieldCodec<qv::StackListColumns>;

template <> struct qv::json::Fields<qv::ViewLayoutSnapshot> {
    using T = qv::ViewLayoutSnapshot;
    static constexpr auto list = fieldList(
        req("chrome", &T::chrome), req("workspace", &T::workspace), req("board", &T::board), req("stacks", &T::stacks),
        req("boardHeroHeight", &T::boardHeroHeight), req("stackStripHeight", &T::stackStripHeight),
        req("showSubtitle", &T::showSubtitle), req("showDuration", &T::showDuration), req("showHotkey", &T::showHotkey),
        req("showEmptyTitles", &T::showEmptyTitles), req("padKeys", &T::padKeys), req("stackColumns", &T::stackColumns),
        req("heroGameClock", &T::heroGameClock), req("heroShotClock", &T::heroShotClock));
};

extern template struct qv::json::FieldCodec<qv::ViewLayoutSnapshot>;

template <> struct qv::json::Fields<qv::SavedViewLayout> {
    using T = qv::SavedViewLayout;
    static constexpr auto list = fieldList(req("id", &T::id), req("name", &T::name), opt("factoryKey", &T::factoryKey),
                                           req("snapshot", &T::snapshot));
};

extern template struct qv::json::FieldCodec<qv::SavedViewLayout>;
