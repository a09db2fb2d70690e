#pragma once
// The manual's block drawings that need nothing but their texts: headings, paragraphs, lists, boxed
// notes, shortcut lists, tables and the chip grid of related articles. Texts are shown verbatim.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qv::help {

/// Heading of level 1, 2 or 3.
QWidget* headingView(int level, const QString& text, QWidget* parent = nullptr);
QWidget* paragraphView(const QString& text, QWidget* parent = nullptr);
QWidget* bulletsView(const QStringList& items, QWidget* parent = nullptr);
QWidget* numberedView(const QStringList& items, QWidget* parent = nullptr);

/// A boxed note's look: its title (upper case), accent and icon.
struct CalloutLook {
    QString title;
    QColor accent;
    std::string symbol;
};
QWidget* calloutView(const CalloutLook& look, const QString& text, QWidget* parent = nullptr);

QWidget* shortcutsView(const std::vector<std::pair<QString, QString>>& pairs, QWidget* parent = nullptr);
QWidget* tableView(const QStringList& headers, const std::vector<QStringList>& rows, QWidget* parent = nullptr);

/// One related article as a chip: its id, title and category icon.
struct ChipArticle {
    QString id;
    QString title;
    std::string symbol;
};

/// A chip: the category icon and the title cut to one line; pressing it reports the article's id.
class HelpChip : public QAbstractButton {
public:
    HelpChip(ChipArticle article, QWidget* parent = nullptr);
    const ChipArticle& article() const { return article_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ChipArticle article_;
};

/// The chips of a related block, each as wide as its whole title, 8 apart, flowing row by row; a chip wider
/// than the whole row is cut with "…" (its title is its tooltip).
class FlowRelated : public QWidget {
public:
    FlowRelated(const std::vector<ChipArticle>& articles, std::function<void(const QString&)> onTap,
                QWidget* parent = nullptr);
    const std::vector<HelpChip*>& chips() const { return chips_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    static constexpr int kChipGap = 8;
    /// Places the chips in `width` (when `apply`); returns the height they take.
    int place(int width, bool apply) const;

    std::vector<HelpChip*> chips_;
};

/// The related block: the label "Related" over the chips.
QWidget* relatedView(const std::vector<ChipArticle>& articles, std::function<void(const QString&)> onTap,
                     QWidget* parent = nullptr);

} // namespace qv::help
