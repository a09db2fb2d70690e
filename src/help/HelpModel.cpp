/*
 * Gives help categories, callouts and content blocks their text forms: stored names, symbols,
 * block ids and searchable text. Categories and callouts use their enum value as an index into
 * constant tables, and the reverse look-ups compare against the same texts, so both directions
 * agree. A block's id and search text are each derived from its content by a switch over its kind.
 * The catalog search joins and lower-cases the search texts, so letter case is left alone here.
 */
#include "help/HelpModel.h"

#include <QHashFunctions>
#include <QTextBoundaryFinder>

namespace qv {

namespace {

// `raw` is the text that look-up and hashing rely on, so changing it changes what `fromRawValue`
// accepts. `symbol` may repeat between rows and cannot identify a category.
struct CategoryRow {
    HelpCategory category;
    const char16_t* raw;
    const char16_t* symbol;
};

// In declaration order; `showOps` and `demo` share an icon.
constexpr std::array<CategoryRow, 14> kCategoryRows{{
    {HelpCategory::start, u"Getting Started", u"flag.checkered"},
    {HelpCategory::board, u"The Board", u"square.grid.3x3.fill"},
    {HelpCategory::playback, u"Playback & Modes", u"play.circle.fill"},
    {HelpCategory::stacks, u"Stacks & Spill", u"square.stack.3d.up.fill"},
    {HelpCategory::showOps, u"Show Ops", u"sportscourt.fill"},
    {HelpCategory::files, u"Files & Projects", u"doc.on.doc.fill"},
    {HelpCategory::aem, u"Cue Editor", u"slider.horizontal.3"},
    {HelpCategory::library, u"Media Library", u"folder.fill"},
    {HelpCategory::midi, u"MIDI", u"pianokeys"},
    {HelpCategory::devices, u"Devices & Patch", u"hifispeaker.fill"},
    {HelpCategory::keyboard, u"Keyboard", u"keyboard.fill"},
    {HelpCategory::demo, u"Demo Show", u"sportscourt.fill"},
    {HelpCategory::troubleshoot, u"Troubleshooting", u"wrench.and.screwdriver.fill"},
    {HelpCategory::reference, u"Reference", u"book.closed.fill"},
}};

// Indexed by the numeric value of `HelpCallout`, so the order here must follow the enum.
constexpr std::array<const char16_t*, 4> kCalloutTitles{u"Tip", u"Important", u"Live Safety", u"Note"};

// No search and no bounds check: row n must describe the category with value n. A category added
// or moved in the enum needs the same change in the table, or this returns the wrong row or reads
// past the end.
const CategoryRow& rowOf(HelpCategory category) { return kCategoryRows[static_cast<size_t>(category)]; }

// An empty list gives the prefix alone, because `first()` must not be called on it.
QString joinedFirst(const char16_t* prefix, const QStringList& items) {
    return QString::fromUtf16(prefix) + (items.isEmpty() ? QString() : items.first());
}

} // namespace

QString help_category::rawValue(HelpCategory category) { return QString::fromUtf16(rowOf(category).raw); }

QString help_category::symbol(HelpCategory category) { return QString::fromUtf16(rowOf(category).symbol); }

std::optional<HelpCategory> help_category::fromRawValue(const QString& text) {
    for (const CategoryRow& row : kCategoryRows) {
        // The comparison is exact, including case: "MIDI" is found, "midi" is not.
        if (text == QStringView(row.raw)) return row.category;
    }
    return std::nullopt;
}

size_t qHash(HelpCategory category, size_t seed) noexcept { return qHash(help_category::rawValue(category), seed); }

QString help_callout::rawValue(HelpCallout callout) {
    return QString::fromUtf16(kCalloutTitles[static_cast<size_t>(callout)]);
}

std::optional<HelpCallout> help_callout::fromRawValue(const QString& text) {
    for (HelpCallout callout : allCases) {
        if (text == rawValue(callout)) return callout;
    }
    return std::nullopt;
}

size_t qHash(HelpCallout callout, size_t seed) noexcept { return qHash(help_callout::rawValue(callout), seed); }

// Only the id is hashed, so articles that compare equal must have equal ids for hashed containers
// to find them.
size_t qHash(const HelpArticle& article, size_t seed) noexcept { return qHash(article.id, seed); }

// Counts characters as a reader sees them, not UTF-16 units, so the cut never splits a surrogate
// pair or parts a letter from its combining accent.
QString leadingGraphemes(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // A negative result means the text ran out first: "abc" with a count of 5 passes
        // boundaries 1, 2 and 3, then returns whole.
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

// Ids come from the content, so editing a block's leading text changes its id, and two blocks of
// one kind with the same leading text share one. Code that needs unique ids within an article must
// allow for that.
QString HelpBlock::id() const {
    switch (kind()) {
    case Kind::heading1: return QStringLiteral("h1-") + as<Heading1>()->text;
    case Kind::heading2: return QStringLiteral("h2-") + as<Heading2>()->text;
    case Kind::heading3: return QStringLiteral("h3-") + as<Heading3>()->text;
    case Kind::paragraph: return QStringLiteral("p-") + leadingGraphemes(as<Paragraph>()->text, 40);
    case Kind::bullets: return joinedFirst(u"bul-", as<Bullets>()->items);
    case Kind::numbered: return joinedFirst(u"num-", as<Numbered>()->items);
    case Kind::callout: {
        const Callout* callout = as<Callout>();
        // A tip reading "Save the show before you leave" gets "call-Tip-Save the show before you",
        // the text being cut after 24 characters.
        return QStringLiteral("call-") + help_callout::rawValue(callout->kind) + u'-' + leadingGraphemes(callout->text, 24);
    }
    case Kind::shortcuts: {
        const auto& pairs = as<Shortcuts>()->pairs;
        return QStringLiteral("sc-") + (pairs.isEmpty() ? QString() : pairs.first().keys);
    }
    case Kind::table: return QStringLiteral("tbl-") + as<Table>()->headers.join(QString());
    case Kind::related: return QStringLiteral("rel-") + as<Related>()->ids.join(QString());
    case Kind::badgeInfographic: {
        QString id = QStringLiteral("badge-");
        // Badges are joined without a separator: cards "A" and "B" give "badge-AB".
        for (const HelpBadgeCard& card : as<BadgeInfographic>()->cards) id += card.badge;
        return id;
    }
    case Kind::flowInfographic: return QString::fromUtf16(kHelpFlowIdPrefix) + as<FlowInfographic>()->title;
    }
    return {};
}

// Pieces are joined with spaces so that neighbouring words do not run together. Search terms are
// split at spaces, so a term cannot match across two pieces.
QString HelpBlock::searchText() const {
    switch (kind()) {
    case Kind::heading1: return as<Heading1>()->text;
    case Kind::heading2: return as<Heading2>()->text;
    case Kind::heading3: return as<Heading3>()->text;
    case Kind::paragraph: return as<Paragraph>()->text;
    case Kind::bullets: return as<Bullets>()->items.join(u' ');
    case Kind::numbered: return as<Numbered>()->items.join(u' ');
    case Kind::callout: return as<Callout>()->text;
    case Kind::shortcuts: {
        QStringList parts;
        for (const HelpShortcut& pair : as<Shortcuts>()->pairs) parts << pair.keys + u' ' + pair.action;
        return parts.join(u' ');
    }
    case Kind::table: {
        const Table* table = as<Table>();
        QStringList parts = table->headers;
        // Cells follow the headers row by row.
        for (const QStringList& row : table->rows) parts += row;
        return parts.join(u' ');
    }
    // Related ids are left out, so an article is not found merely because it refers to another.
    case Kind::related: return {};
    case Kind::badgeInfographic: {
        QStringList parts;
        for (const HelpBadgeCard& card : as<BadgeInfographic>()->cards) {
            QStringList pieces{card.badge, card.title};
            pieces += card.lines;
            parts << pieces.join(u' ');
        }
        return parts.join(u' ');
    }
    case Kind::flowInfographic: {
        const FlowInfographic* flow = as<FlowInfographic>();
        QStringList parts;
        for (const HelpFlowStep& step : flow->steps) parts << step.label + u' ' + step.detail;
        return flow->title + u' ' + parts.join(u' ');
    }
    }
    return {};
}

} // namespace qv
