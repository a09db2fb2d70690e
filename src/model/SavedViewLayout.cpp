#include "model/SavedViewLayout.h"

#include "model/json/JsonCodec.h"

namespace qv::json {

namespace {
constexpr std::array<std::pair<std::string_view, bool StackListColumns::*>, 8> kColumns{{
    {"number", &StackListColumns::number},
    {"pre", &StackListColumns::pre},
    {"dur", &StackListColumns::dur},
    {"post", &StackListColumns::post},
    {"cont", &StackListColumns::cont},
    {"key", &StackListColumns::key},
    {"flags", &StackListColumns::flags},
    {"notesIcon", &StackListColumns::notesIcon},
}};
} // namespace

WorkspaceChromeState Codec<WorkspaceChromeState>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    WorkspaceChromeState v;
    v.leftOpen = r.required<bool>("leftOpen");
    v.rightOpen = r.required<bool>("rightOpen");
    v.stageFocus = r.required<bool>("stageFocus");
    v.leftWidth = r.required<double>("leftWidth");
    v.rightWidth = r.required<double>("rightWidth");
    return v;
}

void Codec<WorkspaceChromeState>::write(Writer& out, const WorkspaceChromeState& v) {
    ObjectWriter w(out);
    w.set("leftOpen", v.leftOpen);
    w.set("leftWidth", v.leftWidth);
    w.set("rightOpen", v.rightOpen);
    w.set("rightWidth", v.rightWidth);
    w.set("stageFocus", v.stageFocus);
    w.end();
}

StackListColumns Codec<StackListColumns>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    StackListColumns v;
    for (const auto& [key, column] : kColumns)
        v.*column = r.required<bool>(key);
    return v;
}

void Codec<StackListColumns>::write(Writer& out, const StackListColumns& v) {
    ObjectWriter w(out);
    for (const auto& [key, column] : kColumns)
        w.set(key, v.*column);
    w.end();
}

ViewLayoutSnapshot Codec<ViewLayoutSnapshot>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    ViewLayoutSnapshot v;
    v.chrome = r.required<ViewChrome>("chrome");
    v.workspace = r.required<WorkspaceMode>("workspace");
    v.board = r.required<WorkspaceChromeState>("board");
    v.stacks = r.required<WorkspaceChromeState>("stacks");
    v.boardHeroHeight = r.required<double>("boardHeroHeight");
    v.stackStripHeight = r.required<double>("stackStripHeight");
    v.showSubtitle = r.required<bool>("showSubtitle");
    v.showDuration = r.required<bool>("showDuration");
    v.showHotkey = r.required<bool>("showHotkey");
    v.showEmptyTitles = r.required<bool>("showEmptyTitles");
    v.padKeys = r.required<bool>("padKeys");
    v.stackColumns = r.required<StackListColumns>("stackColumns");
    v.heroGameClock = r.required<bool>("heroGameClock");
    v.heroShotClock = r.required<bool>("heroShotClock");
    return v;
}

void Codec<ViewLayoutSnapshot>::write(Writer& out, const ViewLayoutSnapshot& v) {
    ObjectWriter w(out);
    w.set("board", v.board);
    w.set("boardHeroHeight", v.boardHeroHeight);
    w.set("chrome", v.chrome);
    w.set("heroGameClock", v.heroGameClock);
    w.set("heroShotClock", v.heroShotClock);
    w.set("padKeys", v.padKeys);
    w.set("showDuration", v.showDuration);
    w.set("showEmptyTitles", v.showEmptyTitles);
    w.set("showHotkey", v.showHotkey);
    w.set("showSubtitle", v.showSubtitle);
    w.set("stackColumns", v.stackColumns);
    w.set("stackStripHeight", v.stackStripHeight);
    w.set("stacks", v.stacks);
    w.set("workspace", v.workspace);
    w.end();
}

SavedViewLayout Codec<SavedViewLayout>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    SavedViewLayout v;
    v.id = r.required<Uuid>("id");
    v.name = r.required<std::string>("name");
    v.factoryKey = r.optional<std::string>("factoryKey");
    v.snapshot = r.required<ViewLayoutSnapshot>("snapshot");
    return v;
}

void Codec<SavedViewLayout>::write(Writer& out, const SavedViewLayout& v) {
    ObjectWriter w(out);
    w.setOptional("factoryKey", v.factoryKey);
    w.set("id", v.id);
    w.set("name", v.name);
    w.set("snapshot", v.snapshot);
    w.end();
}

} // namespace qv::json
