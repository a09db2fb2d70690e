// The help window's block dispatch: one drawing per kind of block.
#include <QWidget>

#include <type_traits>

#include "help/views/HelpBlocks.h"
#include "help/views/HelpInfographics.h"
#include "help/views/HelpWikiView.h"

namespace qv {

namespace help {

// The title is the kind's raw value in capitals, while accent and symbol come from the switch. A
// note, or a value outside the enum, leaves the switch and gets the blue look at the end, so every
// path returns a complete look.
CalloutLook calloutLook(HelpCallout kind) {
    const QString title = help_callout::rawValue(kind).toUpper();
    switch (kind) {
    case HelpCallout::tip: return {title, QColor(43, 182, 115), "info.circle.fill"};
    case HelpCallout::important: return {title, QColor(232, 200, 74), "info.circle.fill"};
    case HelpCallout::safety: return {title, QColor(224, 82, 82), "exclamationmark.triangle.fill"};
    case HelpCallout::note: break;
    }
    return {title, QColor(74, 144, 217), "info.circle.fill"};
}

/// The related ids that name articles, in their order; unknown ids are left out.
std::vector<ChipArticle> resolveRelated(const QStringList& ids) {
    std::vector<ChipArticle> out;
    // Ids are looked up one at a time, so order and repeats are kept: a, x, a with x unknown gives
    // a, a.
    for (const QString& id : ids)
        if (const HelpArticle* a = HelpCatalog::article(id))
            out.push_back({a->id, a->title, help_category::symbol(a->category).toStdString()});
    return out;
}

} // namespace help

// Picks the drawing from the type held in the payload. The result can be nullptr, so a caller has
// to check it before adding it to a layout.
QWidget* HelpWikiView::blockView(const HelpBlock& block, QWidget* parent) {
    using namespace help;
    // The lambda names its return type because one branch returns a bare nullptr, which would
    // otherwise be deduced as a different type from the widget pointers.
    return std::visit(
        [&](const auto& b) -> QWidget* {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, HelpBlock::Heading1>) {
                // The header card already shows the title: a heading that repeats it is left out.
                const HelpArticle* shown = currentArticle();
                // Both sides are brought to composed form, so an é stored as one code point equals
                // an e followed by a combining accent. Case still counts, and with no current
                // article the heading is drawn.
                if (shown && b.text.normalized(QString::NormalizationForm_C) ==
                                 shown->title.normalized(QString::NormalizationForm_C))
                    return nullptr;
                return headingView(1, b.text, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Heading2>) {
                return headingView(2, b.text, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Heading3>) {
                return headingView(3, b.text, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Paragraph>) {
                return paragraphView(b.text, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Bullets>) {
                return bulletsView(b.items, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Numbered>) {
                return numberedView(b.items, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Callout>) {
                return calloutView(calloutLook(b.kind), b.text, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Shortcuts>) {
                std::vector<std::pair<QString, QString>> pairs;
                for (const HelpShortcut& s : b.pairs)
                    pairs.emplace_back(s.keys, s.action);
                return shortcutsView(pairs, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Table>) {
                return tableView(b.headers, std::vector<QStringList>(b.rows.begin(), b.rows.end()), parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::Related>) {
                // The callback holds this view's pointer and is copied into the chips' click
                // connections, so the block must not outlive the view.
                return relatedView(resolveRelated(b.ids), [this](const QString& id) { go(id); }, parent);
            } else if constexpr (std::is_same_v<T, HelpBlock::BadgeInfographic>) {
                return badgeInfographicView(b.cards, parent);
            } else {
                // Takes each alternative not named above and compiles only if it has a title and
                // steps; a payload type of another shape needs its own branch before this one.
                return flowInfographicView(b.title, b.steps, parent);
            }
        },
        block.payload);
}

} // namespace qv
