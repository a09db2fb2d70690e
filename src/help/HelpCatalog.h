#pragma once
// The operator manual's catalog and its queries. The article list is built once, on first touch (safe
// when several threads touch it together), and never changes afterwards; every query is a pure function
// over it and may run on any thread. Catalog order is the only order: nothing is sorted or ranked.
#include "help/HelpModel.h"

namespace qv {

class HelpCatalog {
public:
    HelpCatalog() = delete;

    /// Every article, in catalog order.
    static const QList<HelpArticle>& articles();
    /// The first article whose id equals `id` exactly (letter case counts), or null. The pointer stays
    /// valid until the process ends.
    static const HelpArticle* article(const QString& id);
    /// Every article of `category`, in catalog order; empty when it has none.
    static QList<HelpArticle> articles(HelpCategory category);
    /// All-terms search: the trimmed, lower-cased query split at spaces; an article matches when each term
    /// is a substring of its search text. A blank query returns the whole catalog.
    static QList<HelpArticle> search(const QString& query);
    /// The text `search` matches against, lower-cased: title, summary, category title, keywords and the
    /// blocks' search texts joined with single spaces (the id is not part of it).
    static QString searchText(const HelpArticle& article);
};

} // namespace qv
