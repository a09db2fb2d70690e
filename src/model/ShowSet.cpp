/*
 * Builds new shows, finds and replaces pads by id, and reads and writes the show as JSON. Lookups
 * walk boards, pages and pads in order and stop at the first match, so a duplicated id resolves to
 * the same pad for reading and for replacing. Decoding counts the pads in the parsed text before
 * the field list fills the show.
 */
#include "model/ShowSet.h"

#include "model/UIPrefs.h"
#include "model/json/FieldCodec.h"

#include <cctype>
#include <set>
#include <utility>

namespace qv {

ShowSet ShowSet::empty(std::string name) {
    ShowSet show;
    show.name = std::move(name);
    for (std::string_view letter : defaultGroupLetters) {
        SoundPage page = SoundPage::blank("Main", kDefaultPageColumns, kDefaultPageRows);
        SoundGroup group;
        group.letter = std::string(letter);
        group.name = "Board " + group.letter;
        group.pages.push_back(std::move(page));
        show.groups.push_back(std::move(group));
    }
    Quorvale stack;
    stack.name = "Main Stack";
    // From here on, optional members get values even where empty, unlike in a default-constructed
    // show; miniDawSession stays absent.
    show.stacks = std::vector<Quorvale>{std::move(stack)};
    show.midiCommands = std::vector<MidiCommandBinding>{};
    show.options = ShowOptions{};
    show.workspaceMode = UIPrefs::defaultWorkspaceMode() == WorkspaceMode::stacks ? "stacks" : "board";
    return show;
}

std::optional<std::string> ShowSet::nextGroupLetter() const {
    // Boards are counted, not letters: 26 boards that all use "A" get nothing, though "B" is free.
    if (groups.size() >= 26) return std::nullopt;
    std::set<std::string> used;
    for (const auto& g : groups) {
        std::string upper = g.letter;
        // "b" takes the letter B, while "AB" takes none. The unsigned char cast is needed because
        // toupper is undefined for a negative char, which a non-ASCII byte can be.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        used.insert(std::move(upper));
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string letter(1, c);
        if (!used.count(letter)) return letter;
    }
    // Not reached: at most 25 boards get this far, so one of the 26 letters is free.
    return std::nullopt;
}

std::size_t ShowSet::padCount() const {
    std::size_t n = 0;
    for (const auto& g : groups)
        for (const auto& p : g.pages)
            n += p.buttons.size();
    return n;
}

std::string ShowSet::groupedCount(std::size_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Stopping at 3 keeps 999 from gaining a leading comma.
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

std::optional<std::string> ShowSet::padBoundProblem(std::size_t pads) {
    if (pads <= kMaxPads) return std::nullopt;
    return groupedCount(pads) + " pads, more than the " + groupedCount(kMaxPads) + " a show may hold";
}

std::optional<SoundButton> ShowSet::button(const Uuid& id) const {
    const SoundButton* found = findButton(id);
    return found ? std::optional<SoundButton>(*found) : std::nullopt;
}

const SoundButton* ShowSet::findButton(const Uuid& id) const {
    for (const auto& g : groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons)
                if (b.id == id) return &b;
    return nullptr;
}

void ShowSet::updateButton(const SoundButton& button) {
    // Found by reading, so only the page that holds the pad is copied for writing.
    for (auto& g : groups) {
        const auto& pages = std::as_const(g.pages);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& pads = pages[p].buttons;
            for (std::size_t b = 0; b < pads.size(); ++b)
                if (pads[b].id == button.id) {
                    // The write may move this board to its own storage, so the references taken
                    // above are not used after it.
                    g.pages[p].buttons[b] = button;
                    return;
                }
        }
    }
}

std::vector<ShowSet::ListedButton> ShowSet::allButtons() const {
    std::vector<ListedButton> out;
    forEachListedButton([&](const std::string& group, const std::string& page, const SoundButton& b) {
        out.push_back(ListedButton{group, page, b});
    });
    return out;
}

} // namespace qv

namespace qv::json {

namespace {

/// The pads a show's text holds, counted before any is decoded: a show past the bound is refused before it
/// costs the time and memory of its pads.
std::size_t storedPads(const ObjectReader& show) {
    std::size_t n = 0;
    const auto groups = show.find("groups");
    // A wrong shape counts as no pads instead of failing here; readFields still meets it
    // afterwards.
    if (!groups || !groups->is_array()) return 0;
    for (const JsonView g : *groups) {
        const auto pages = g.is_object() ? g.find("pages") : std::nullopt;
        if (!pages || !pages->is_array()) continue;
        for (const JsonView page : *pages) {
            const auto buttons = page.is_object() ? page.find("buttons") : std::nullopt;
            if (buttons && buttons->is_array()) n += buttons->size();
        }
    }
    return n;
}

} // namespace

ShowSet Codec<ShowSet>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    // Has to come before readFields, which builds the pads. Exactly 10,000 pads pass; 10,001 are
    // refused.
    if (const auto problem = ShowSet::padBoundProblem(storedPads(r))) failAt(p, "the show holds " + *problem);
    ShowSet s;
    readFields(r, s);
    return s;
}

void Codec<ShowSet>::write(Writer& out, const ShowSet& s) {
    // A pad with its effects writes 3.5 to 5 KB: one reservation holds most shows whole.
    constexpr std::size_t kBytesPerPad = 5 << 10;
    // The extra 64 KB is for what lies outside the pads: 100 pads announce 512,000 + 65,536 =
    // 577,536 bytes.
    out.expect(s.padCount() * kBytesPerPad + (std::size_t(64) << 10));
    writeFields(out, s);
}

} // namespace qv::json
