#pragma once
// Short builders that keep the manual's article sources readable as text.
#include "help/HelpModel.h"
#include "shell/KeyboardShortcuts.h"

namespace qv::manual {

inline HelpBlock h1(const QString& text) { return HelpBlock::heading1(text); }
inline HelpBlock h2(const QString& text) { return HelpBlock::heading2(text); }
inline HelpBlock para(const QString& text) { return HelpBlock::paragraph(text); }
inline HelpBlock bullets(QStringList items) { return HelpBlock::bullets(std::move(items)); }
inline HelpBlock steps(QStringList items) { return HelpBlock::numbered(std::move(items)); }
inline HelpBlock tip(const QString& text) { return HelpBlock::callout(HelpCallout::tip, text); }
inline HelpBlock important(const QString& text) { return HelpBlock::callout(HelpCallout::important, text); }
inline HelpBlock safety(const QString& text) { return HelpBlock::callout(HelpCallout::safety, text); }
inline HelpBlock note(const QString& text) { return HelpBlock::callout(HelpCallout::note, text); }
inline HelpBlock keys(QList<HelpShortcut> pairs) { return HelpBlock::shortcuts(std::move(pairs)); }
inline HelpBlock table(QStringList headers, QList<QStringList> rows) {
    return HelpBlock::table(std::move(headers), std::move(rows));
}
inline HelpBlock related(QStringList ids) { return HelpBlock::related(std::move(ids)); }

#ifndef QV_VERSION
#error "QV_VERSION is set by the build"
#endif
/// The version of this build as the manual, About and Updates name it.
inline QString buildVersion() { return QStringLiteral(QV_VERSION " Beta"); }

/// A key of the shared shortcut table as manual text.
inline QString key(const char* text) { return QString::fromLatin1(text); }

/// Two keys written as a pair: "Ctrl+Z / Ctrl+Shift+Z".
inline QString keyPair(const char* first, const char* second) { return key(first) + " / " + key(second); }

inline HelpArticle article(const char* id, const char* title, HelpCategory category, const char* summary,
                           QStringList keywords, QList<HelpBlock> blocks) {
    return HelpArticle{QString::fromUtf8(id), QString::fromUtf8(title), category, QString::fromUtf8(summary),
                       std::move(keywords), std::move(blocks)};
}

} // namespace qv::manual
