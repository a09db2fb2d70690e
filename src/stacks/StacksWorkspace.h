#pragma once
// The stacks workspace, the window's body while the stacks are in front: the stack rail on the left, the
// sequence column (GO strip, tool strip, the strip's splitter, column headers, step list, footer) in the
// middle and the step inspector on the right. Rail widths and the strip height live in a local value
// while their splitter is dragged and reach the store once, on release; the column's insets follow the
// stored widths only, so it is laid out once per drag. The column takes dropped files and pad ids.
#include <QWidget>

#include <optional>

class QMimeData;

namespace qv {

class AppStore;
class SlideRail;
class SizeDragHandle;

namespace stacks {

class GoStrip;
class StackFooter;
class StackRail;
class StepColumnHeaders;
class StepInspector;
class StepListRegion;
class ToolStrip;

/// The middle column; a drop target for files and pad ids.
class SequenceColumn : public QWidget {
    Q_OBJECT
public:
    SequenceColumn(AppStore& store, QWidget* parent = nullptr);
    GoStrip* goStrip() const { return go_; }
    ToolStrip* toolStrip() const { return tools_; }
    SizeDragHandle* stripHandle() const { return stripHandle_; }
    StepColumnHeaders* headers() const { return headers_; }
    StepListRegion* region() const { return region_; }
    StackFooter* footer() const { return footer_; }
    bool dropTargeted() const { return dropTargeted_; }
    std::optional<double> liveStripHeight() const { return liveStrip_; }
    /// Hands a drop's content to the store; false when it carried neither files nor text.
    bool handleDrop(const QMimeData& mime);

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setDropTargeted(bool on);
    void applyStripHeight();

    AppStore& store_;
    GoStrip* go_;
    ToolStrip* tools_;
    SizeDragHandle* stripHandle_;
    StepColumnHeaders* headers_;
    StepListRegion* region_;
    StackFooter* footer_;
    std::optional<double> liveStrip_;
    bool dropTargeted_ = false;
};

class StacksWorkspace : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double leftInset READ leftInset WRITE setLeftInset)
    Q_PROPERTY(double rightInset READ rightInset WRITE setRightInset)
public:
    explicit StacksWorkspace(AppStore& store, QWidget* parent = nullptr);

    SequenceColumn* column() const { return column_; }
    StackRail* rail() const { return rail_; }
    StepInspector* inspector() const { return inspector_; }
    SlideRail* leftRail() const { return left_; }
    SlideRail* rightRail() const { return right_; }
    SizeDragHandle* leftHandle() const { return leftHandle_; }
    SizeDragHandle* rightHandle() const { return rightHandle_; }

    bool leftOpen() const;
    bool rightOpen() const;
    bool railDragging() const;

    double leftInset() const { return leftInset_; }
    void setLeftInset(double v);
    double rightInset() const { return rightInset_; }
    void setRightInset(double v);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void refresh();
    void place();
    void wireRailHandle(SizeDragHandle* handle, bool left);

    AppStore& store_;
    SequenceColumn* column_;
    StackRail* rail_;
    StepInspector* inspector_;
    SlideRail* left_;
    SlideRail* right_;
    SizeDragHandle* leftHandle_;
    SizeDragHandle* rightHandle_;
    std::optional<double> liveLeft_, liveRight_;
    double leftInset_ = 0, rightInset_ = 0;
};

} // namespace stacks
} // namespace qv
