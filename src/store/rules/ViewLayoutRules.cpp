// Mode pills and the built-in operator layouts.
#include "store/rules/ViewLayoutRules.h"

#include <algorithm>

#include "model/json/JsonFwd.h"

namespace qv::rules {

namespace {

// Works out which mode pills are shown and in what order, and holds the keys, titles and flags of
// the built-in layouts. Pill state lives in two fields of ViewChrome, an order list and a
// visibility map, both written with the pill's title. orderedPills and pillShown read them,
// visibleModePills joins the two, and the setters write them back. Titles are read again through
// json::fromRaw, so the two must agree.
bool pillShown(const ViewChrome& chrome, ModePillID pill) {
    const auto it = chrome.modePillVisible.find(std::string(title(pill)));
    return it != chrome.modePillVisible.end() ? it->second : pill != ModePillID::resetPage;
}

// Every pill once: the stored order first, then the rest in case order.
std::vector<ModePillID> orderedPills(const ViewChrome& chrome) {
    std::vector<ModePillID> out;
    auto add = [&](ModePillID p) {
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    // Entries that name no known pill are skipped. For cases A, B, C, D and a stored order C, A
    // the result is C, A, B, D.
    for (const auto& t : chrome.modePillOrder)
        if (auto p = json::fromRaw<ModePillID>(t)) add(*p);
    for (auto p : json::allCases<ModePillID>())
        add(p);
    return out;
}

} // namespace

std::vector<ModePillID> visibleModePills(const ViewChrome& chrome) {
    std::vector<ModePillID> out;
    for (auto p : orderedPills(chrome))
        if (pillShown(chrome, p)) out.push_back(p);
    return out;
}

void setModePillVisible(ViewChrome& chrome, ModePillID pill, bool visible) {
    const std::string t(title(pill));
    chrome.modePillVisible[t] = visible;
    // Hiding leaves the order alone, so a pill shown again returns to its old place.
    if (visible && std::find(chrome.modePillOrder.begin(), chrome.modePillOrder.end(), t) == chrome.modePillOrder.end())
        chrome.modePillOrder.push_back(t);
}

void moveModePill(ViewChrome& chrome, std::size_t from, std::size_t to) {
    auto shown = visibleModePills(chrome);
    if (from >= shown.size() || to >= shown.size() || from == to) return;
    const ModePillID moving = shown[from];
    shown.erase(shown.begin() + std::ptrdiff_t(from));
    // `to` counts in the list after the removal, so the pill ends exactly there: moving 0 to 2 in
    // A, B, C, D gives B, C, A, D. The last valid `to` equals the shortened size, which inserts at
    // the end.
    shown.insert(shown.begin() + std::ptrdiff_t(to), moving);
    std::vector<std::string> order;
    for (auto p : shown)
        order.emplace_back(title(p));
    // Reads the old order before it is replaced. Hidden pills keep their sequence but move behind
    // the shown ones, and unknown entries drop out.
    for (const auto& t : chrome.modePillOrder) {
        const auto p = json::fromRaw<ModePillID>(t);
        if (p && !pillShown(chrome, *p) && std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
    }
    chrome.modePillOrder = std::move(order);
}

std::string_view layoutKey(OperatorLayout layout) {
    switch (layout) {
    case OperatorLayout::pads: return "pads";
    case OperatorLayout::cues: return "cues";
    case OperatorLayout::playlist: return "playlist";
    case OperatorLayout::game: return "game";
    case OperatorLayout::full: return "full";
    }
    return {};
}

std::string_view layoutTitle(OperatorLayout layout) {
    switch (layout) {
    case OperatorLayout::pads: return "Pads";
    case OperatorLayout::cues: return "Cues";
    case OperatorLayout::playlist: return "Playlist";
    case OperatorLayout::game: return "Game";
    case OperatorLayout::full: return "Full";
    }
    return {};
}

std::optional<OperatorLayout> layoutForKey(std::string_view key) {
    // A layout missing from kOperatorLayouts is never found here, even if layoutKey knows it.
    for (auto l : kOperatorLayouts)
        if (layoutKey(l) == key) return l;
    return std::nullopt;
}

ViewChrome factoryChrome(OperatorLayout layout, ViewChrome c) {
    const bool game = layout == OperatorLayout::game;
    // Pointers to members let one loop set these flags on `c`, a copy, so the caller's chrome
    // stays as it was.
    for (bool ViewChrome::*flag :
         {&ViewChrome::showTopChrome, &ViewChrome::showTransportDock, &ViewChrome::showStageHero,
          &ViewChrome::showModeStrip, &ViewChrome::showBoardGrid, &ViewChrome::showTopRailToggles,
          &ViewChrome::showWorkspaceSwitcher, &ViewChrome::showHeroNowPlaying, &ViewChrome::showHeroMaster,
          &ViewChrome::showDockStop, &ViewChrome::showDockPause})
        c.*flag = true;
    // The game layout trades the hero clocks for the game and shot clocks; the other layouts do
    // the reverse.
    c.showHeroClocks = !game;
    c.showHeroGameClock = game;
    c.showHeroShotClock = game;
    c.showHeroWaveform = layout == OperatorLayout::cues || layout == OperatorLayout::playlist;
    return c;
}

} // namespace qv::rules
