#pragma once
// The help window: a sidebar (search field, the articles by category or the search results, Home and
// Shortcuts, the article count) beside the current article (breadcrumb, close button, title card and the
// article's blocks). It keeps only its search text and selection; the article it shows follows the
// store's helpArticleId, and every navigation writes that id back.
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "help/HelpCatalog.h"
#include "shell/frame/RefreshOnce.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class ShellState;

class HelpWikiView : public QWidget {
    Q_OBJECT
public:
    explicit HelpWikiView(ShellState& shell, QWidget* parent = nullptr);

    /// Shows the article `id` (an unknown id shows "home"), writes it to the store and empties the search.
    void go(const QString& id);

    const QString& selectedId() const { return selectedId_; }
    const QString& query() const { return query_; }
    /// The article the pane shows: the selected one, else "home".
    const HelpArticle* currentArticle() const;
    /// The list of search mode: the hits of the query, or the whole catalog for a blank query.
    QList<HelpArticle> sidebarArticles() const;
    bool searchMode() const { return !query_.isEmpty(); }

    /// Runs a pending redraw now (the view redraws once per event-loop turn).
    void flush();

    // Parts, for tests.
    QLineEdit* searchField() const { return search_; }
    QAbstractButton* clearButton() const { return clear_; }
    QListWidget* articleList() const { return list_; }
    QPushButton* homeButton() const { return home_; }
    QPushButton* shortcutsButton() const { return shortcuts_; }
    QLabel* countLabel() const { return count_; }
    QAbstractButton* closeButton() const { return close_; }
    QWidget* articleColumn() const { return column_; }
    QScrollArea* articleScroll() const { return scroll_; }
    QLabel* breadcrumbCategory() const { return crumbCategory_; }
    QLabel* breadcrumbTitle() const { return crumbTitle_; }
    /// Section headings and rows of the sidebar list, in order ("# " before a heading).
    QStringList listEntries() const;

private:
    QWidget* buildSidebar();
    QWidget* buildArticlePane();
    void setQuery(const QString& query);
    void followStore();
    void pickRow();
    void schedule(bool list, bool article);
    void rebuildList();
    void rebuildArticle();
    /// The drawing of one block of the current article; null for a title-repeating heading.
    QWidget* blockView(const HelpBlock& block, QWidget* parent);

    ShellState& shell_;
    QString selectedId_;
    QString query_;

    QLineEdit* search_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* home_ = nullptr;
    QPushButton* shortcuts_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* crumbIcon_ = nullptr;
    QLabel* crumbCategory_ = nullptr;
    QLabel* crumbTitle_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;

    bool listDirty_ = false;
    bool articleDirty_ = false;
    RefreshOnce flushOnce_{this, [this] { flush(); }};
};

} // namespace qv
