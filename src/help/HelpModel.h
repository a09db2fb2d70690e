#pragma once
// The operator manual's content model: categories, callout kinds, the typed blocks an article is made of,
// and the article itself. Plain values, copied and never changed once built; any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <variant>

namespace qv {

/// The manual's sections. The raw value is at once the id and the display title.
enum class HelpCategory {
    start,
    board,
    playback,
    stacks,
    showOps,
    files,
    aem,
    library,
    midi,
    devices,
    keyboard,
    demo,
    troubleshoot,
    reference
};

namespace help_category {

/// Declaration order, which is the order the help window lists them in.
inline constexpr std::array<HelpCategory, 14> allCases{
    HelpCategory::start,   HelpCategory::board,    HelpCategory::playback, HelpCategory::stacks,
    HelpCategory::showOps, HelpCategory::files,    HelpCategory::aem,      HelpCategory::library,
    HelpCategory::midi,    HelpCategory::devices,  HelpCategory::keyboard, HelpCategory::demo,
    HelpCategory::troubleshoot, HelpCategory::reference};

/// "Getting Started", "The Board", …: id and title alike.
QString rawValue(HelpCategory category);
inline QString id(HelpCategory category) { return rawValue(category); }
inline QString title(HelpCategory category) { return rawValue(category); }
/// Symbol name of the category's icon ("flag.checkered", …), mapped to an icon by the interface.
QString symbol(HelpCategory category);
/// Exact, case-sensitive match of a raw value; nothing otherwise.
std::optional<HelpCategory> fromRawValue(const QString& text);

} // namespace help_category

/// Hashes by the raw value, so it agrees with the category's text identity.
size_t qHash(HelpCategory category, size_t seed = 0) noexcept;

/// The kinds of boxed note; the raw value is the callout's display title.
enum class HelpCallout { tip, important, safety, note };

namespace help_callout {

inline constexpr std::array<HelpCallout, 4> allCases{HelpCallout::tip, HelpCallout::important,
                                                     HelpCallout::safety, HelpCallout::note};
/// "Tip", "Important", "Live Safety" or "Note".
QString rawValue(HelpCallout callout);
/// Exact, case-sensitive match of a raw value; nothing otherwise.
std::optional<HelpCallout> fromRawValue(const QString& text);

} // namespace help_callout

size_t qHash(HelpCallout callout, size_t seed = 0) noexcept;

/// One card of a badge infographic.
struct HelpBadgeCard {
    QString badge;
    QString title;
    quint32 accentHex = 0; ///< 0xRRGGBB
    QStringList lines;

    bool operator==(const HelpBadgeCard&) const = default;
};

/// One row of a two-column key/action table.
struct HelpShortcut {
    QString keys;
    QString action;
};

/// One step of a flow infographic.
struct HelpFlowStep {
    QString label;
    QString detail;
};

/// One typed content block. The payload's alternatives stand in the order of `Kind`, so `kind()` is the
/// variant's index. A block has no equality; `id()` tells the blocks of an article apart.
struct HelpBlock {
    enum class Kind {
        heading1,
        heading2,
        heading3,
        paragraph,
        bullets,
        numbered,
        callout,
        shortcuts,
        table,
        related,
        badgeInfographic,
        flowInfographic
    };

    struct Heading1 { QString text; };
    struct Heading2 { QString text; };
    struct Heading3 { QString text; };
    struct Paragraph { QString text; };
    struct Bullets { QStringList items; };
    struct Numbered { QStringList items; };
    struct Callout { HelpCallout kind = HelpCallout::note; QString text; };
    struct Shortcuts { QList<HelpShortcut> pairs; };
    struct Table { QStringList headers; QList<QStringList> rows; };
    struct Related { QStringList ids; };
    struct BadgeInfographic { QList<HelpBadgeCard> cards; };
    struct FlowInfographic { QString title; QList<HelpFlowStep> steps; };

    using Payload = std::variant<Heading1, Heading2, Heading3, Paragraph, Bullets, Numbered, Callout, Shortcuts,
                                 Table, Related, BadgeInfographic, FlowInfographic>;

    Payload payload;

    Kind kind() const { return static_cast<Kind>(payload.index()); }

    /// Kind prefix plus text from the payload ("h1-Glossary", "tbl-ModeBehavior", …); lengths count
    /// user-perceived characters. Stable across runs for the same content.
    QString id() const;
    /// The text the search reads: no callout title, no link targets, no colours.
    QString searchText() const;

    template <typename T> const T* as() const { return std::get_if<T>(&payload); }

    static HelpBlock heading1(QString text) { return {Heading1{std::move(text)}}; }
    static HelpBlock heading2(QString text) { return {Heading2{std::move(text)}}; }
    static HelpBlock heading3(QString text) { return {Heading3{std::move(text)}}; }
    static HelpBlock paragraph(QString text) { return {Paragraph{std::move(text)}}; }
    static HelpBlock bullets(QStringList items) { return {Bullets{std::move(items)}}; }
    static HelpBlock numbered(QStringList items) { return {Numbered{std::move(items)}}; }
    static HelpBlock callout(HelpCallout kind, QString text) { return {Callout{kind, std::move(text)}}; }
    static HelpBlock shortcuts(QList<HelpShortcut> pairs) { return {Shortcuts{std::move(pairs)}}; }
    static HelpBlock table(QStringList headers, QList<QStringList> rows) {
        return {Table{std::move(headers), std::move(rows)}};
    }
    static HelpBlock related(QStringList ids) { return {Related{std::move(ids)}}; }
    static HelpBlock badgeInfographic(QList<HelpBadgeCard> cards) { return {BadgeInfographic{std::move(cards)}}; }
    static HelpBlock flowInfographic(QString title, QList<HelpFlowStep> steps) {
        return {FlowInfographic{std::move(title), std::move(steps)}};
    }
};

/// The prefix of a flow infographic's id, distinct from the other kinds' prefixes.
inline constexpr char16_t kHelpFlowIdPrefix[] = u"flow-";

/// One article of the manual. Identity, equality and hashing use `id` alone.
struct HelpArticle {
    QString id; ///< lower-case words joined by hyphens, unique in the catalog
    QString title;
    HelpCategory category = HelpCategory::start;
    QString summary;
    QStringList keywords;
    QList<HelpBlock> blocks;

    bool operator==(const HelpArticle& other) const { return id == other.id; }
};

size_t qHash(const HelpArticle& article, size_t seed = 0) noexcept;

/// The first `count` user-perceived characters (grapheme clusters) of `text`, or all of it when shorter.
QString leadingGraphemes(const QString& text, int count);

} // namespace qv
