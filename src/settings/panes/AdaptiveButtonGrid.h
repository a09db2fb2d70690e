#pragma once
// Buttons in as many equal columns as fit at a minimum column width, rows and columns a fixed gap apart,
// each button at its own width centred in its cell; the columns follow the grid's width. Placed by hand
// (no layout), so the grid's height for a width is exactly what it reports to its card.
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace qv::panes {

class AdaptiveButtonGrid final : public QWidget {
    Q_OBJECT
public:
    AdaptiveButtonGrid(int minColumnWidth, int gap, QWidget* parent = nullptr);

    /// Replaces the buttons (the grid takes them).
    void setButtons(std::vector<QAbstractButton*> buttons);
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }
    /// Columns at the grid's current width.
    int columnCount() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    int rowHeight() const;
    void place();

    int minColumnWidth_;
    int gap_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace qv::panes
