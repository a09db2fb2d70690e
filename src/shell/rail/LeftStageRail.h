#pragma once
// The board workspace's left rail: the "BOARDS" letter grid with its add button, then the "PAGES" list
// of the shown board with its add button; only the page list scrolls. Keeps no state: every change of
// the show or the clipboards updates the tiles and rows that changed. The host paints the rail
// background and decides the width.
#include <QWidget>

class QListView;

namespace qv {

class ShowDocument;
class ShowEditing;
class ViewServices;
class BoardLetterGrid;
class PageRowsModel;
class QVButton;

class LeftStageRail : public QWidget {
    Q_OBJECT
public:
    LeftStageRail(const ShowDocument& document, ShowEditing& editing, ViewServices& services,
                  QWidget* parent = nullptr);

    BoardLetterGrid* letters() const { return letters_; }
    QListView* pages() const { return pages_; }
    PageRowsModel* pageModel() const { return pageModel_; }
    QVButton* addBoardButton() const { return addBoard_; }
    QVButton* addPageButton() const { return addPage_; }

private:
    void refreshButtons();

    const ShowDocument& document_;
    ShowEditing& editing_;
    ViewServices& services_;
    BoardLetterGrid* letters_ = nullptr;
    QListView* pages_ = nullptr;
    PageRowsModel* pageModel_ = nullptr;
    QVButton* addBoard_ = nullptr;
    QVButton* addPage_ = nullptr;
};

} // namespace qv
