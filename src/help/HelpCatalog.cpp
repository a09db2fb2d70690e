#include "help/HelpCatalog.h"

#include "help/manual/OperatorManual.h"

namespace qv {

const QList<HelpArticle>& HelpCatalog::articles() {
    // A function-local static: built once, on first touch, safely when threads race to it.
    static const QList<HelpArticle> kArticles = buildOperatorManual();
    return kArticles;
}

const HelpArticle* HelpCatalog::article(const QString& id) {
    for (const HelpArticle& article : articles()) {
        if (article.id == id) return &article;
    }
    return nullptr;
}

QList<HelpArticle> HelpCatalog::articles(HelpCategory category) {
    QList<HelpArticle> found;
    for (const HelpArticle& article : articles()) {
        if (article.category == category) found << article;
    }
    return found;
}

QString HelpCatalog::searchText(const HelpArticle& article) {
    QStringList parts{article.title, article.summary, help_category::title(article.category)};
    parts += article.keywords;
    for (const HelpBlock& block : article.blocks) parts << block.searchText();
    return parts.join(u' ').toLower();
}

QList<HelpArticle> HelpCatalog::search(const QString& query) {
    // Trimming takes every Unicode white space; the terms split at the plain space only, so a tab inside a
    // term stays part of it.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return articles();
    const QStringList terms = needle.split(u' ', Qt::SkipEmptyParts);
    QList<HelpArticle> found;
    for (const HelpArticle& article : articles()) {
        const QString text = searchText(article);
        const bool all = std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return text.contains(term); });
        if (all) found << article;
    }
    return found;
}

} // namespace qv
