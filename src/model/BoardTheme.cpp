/*
 * Holds the built-in board themes and pad colours as tables and looks them up by id. resolve() and
 * isBuiltIn() both rely on the list from all(), while padSwatches() picks one of two sets by the
 * theme's own id.
 */
#include "model/BoardTheme.h"

#include "model/json/FieldCodec.h"

#include <algorithm>

namespace qv {

const std::vector<BoardTheme>& BoardTheme::all() {
    // Built once on first use and kept until exit, so references handed out here and by resolve()
    // stay valid.
    static const std::vector<BoardTheme> themes{
        {"gridline", "Gridline", 0x12161F, 0x1A2030, 0x3A455C, 0x1FA97A, 0xD94B5C, 0x2A9B8F},
        {"classic-dark", "Classic Dark", 0x1B2130, 0x232A3A, 0x5C6578, 0x2BB673, 0xD64545, 0xE8A317},
        {"arena-night", "Arena Night", 0x0D0F14, 0x161A24, 0x3A4154, 0x1FA86A, 0xC0392B, 0xF39C12},
        {"light-board", "Light Board", 0xE8ECF2, 0xF5F7FA, 0xC5CBD6, 0x27AE60, 0xE74C3C, 0x2980B9},
        {"team-blue", "Team Blue", 0x0F1B2D, 0x162840, 0x3D5A80, 0x2ECC71, 0xE74C3C, 0x5DADE2},
    };
    return themes;
}

const BoardTheme& BoardTheme::resolve(std::string_view id) {
    const auto& themes = all();
    auto it = std::find_if(themes.begin(), themes.end(), [&](const BoardTheme& t) { return t.id == id; });
    // An unknown id falls back to the first entry, so the table must stay non-empty with the
    // default in front.
    return it != themes.end() ? *it : themes.front();
}

const std::vector<PadSwatch>& BoardTheme::padSwatches() const {
    // The dark themes share one set; the light board's cards are lighter so its grid does not turn heavy.
    static const std::vector<PadSwatch> dark{
        {"Red", 0xB83B3B},  {"Orange", 0xC46A1F}, {"Yellow", 0xB8962A}, {"Green", 0x4E8A3A},
        {"Blue", 0x2F5FA8}, {"Purple", 0x6E4AA8}, {"Pink", 0xA8437A},   {"Slate", 0x56627A},
    };
    static const std::vector<PadSwatch> light{
        {"Red", 0xF0A3A3},  {"Orange", 0xF3C08F}, {"Yellow", 0xF1DD8A}, {"Green", 0xB5DCA0},
        {"Blue", 0xA7C4EE}, {"Purple", 0xC9B5EC}, {"Pink", 0xEEB0D2},   {"Slate", 0xB8C0CE},
    };
    return id == "light-board" ? light : dark;
}

// An unknown id resolves to "gridline", which differs from it, so the comparison fails; "gridline"
// itself matches.
bool BoardTheme::isBuiltIn(std::string_view id) { return resolve(id).id == id; }

} // namespace qv

namespace qv::json {

template struct FieldCodec<BoardTheme>;

} // namespace qv::json
