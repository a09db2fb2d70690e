#pragma once
// The rail's grid of board letters: one tile per board in show order, as many columns of at least 40
// points as the width allows. A click selects the board; a secondary click opens the board's menu
// without selecting it. Painted here (the tiles are few and fixed in look); repaints when the boards,
// the selection or the clipboard change.
#include <QWidget>

#include <string>
#include <vector>

namespace qv {

class ShowDocument;
class ShowEditing;

class BoardLetterGrid : public QWidget {
    Q_OBJECT
public:
    BoardLetterGrid(const ShowDocument& document, ShowEditing& editing, QWidget* parent = nullptr);

    /// Columns for a grid of this inner width (at least one).
    static int columnsFor(double width);
    /// The tile of the board at `index`, in widget coordinates.
    QRectF tileRect(int index) const;
    /// The board under the point, or -1.
    int boardAt(const QPointF& point) const;
    int boardCount() const { return int(tiles_.size()); }
    /// The highlighted tile (the selected board), or -1 when the selection names no board.
    int highlighted() const;
    QString toolTipFor(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Tile {
        std::string letter;
        std::string name;
        bool selected = false;
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    void refresh();
    void fitHeight();

    const ShowDocument& document_;
    ShowEditing& editing_;
    std::vector<Tile> tiles_;
};

} // namespace qv
