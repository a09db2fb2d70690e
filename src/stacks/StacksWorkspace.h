#pragma once
// The stacks workspace, the window's body while the stacks are in front: the workspace frame with the
// stack rail on the left, the sequence column (GO strip, tool strip, the strip's splitter, column
// headers, step list, footer) in the middle and the step inspector on the right. The strip height lives
// in a local value while its splitter is dragged and reaches the store once, on release, as the rail
// widths do in the frame. The column takes dropped files and pad ids.
#include <QWidget>

#include <optional>

#include "shell/frame/WorkspaceFrame.h"

class QMimeData;

namespace qv {

class CueStacks;
class MediaOps;
class Playback;
class ShellState;
class ShowDocument;
class ShowFiles;
class SizeDragHandle;
class ViewPrefs;
class ViewServices;

namespace stacks {

/// The store groups the workspace and its column read and edit through.
struct StacksGroups {
    CueStacks& stacks;
    Playback& playback;
    ShowDocument& document;
    ShellState& shell;
    ViewPrefs& view;
    MediaOps& media;
    ShowFiles& files;
    ViewServices& services;
};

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
    SequenceColumn(const StacksGroups& groups, QWidget* parent = nullptr);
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

    StacksGroups groups_;
    GoStrip* go_;
    ToolStrip* tools_;
    SizeDragHandle* stripHandle_;
    StepColumnHeaders* headers_;
    StepListRegion* region_;
    StackFooter* footer_;
    std::optional<double> liveStrip_;
    bool dropTargeted_ = false;
};

class StacksWorkspace : public WorkspaceFrame {
    Q_OBJECT
public:
    explicit StacksWorkspace(const StacksGroups& groups, QWidget* parent = nullptr);

    /// Where the stacks keep their rails.
    static FrameRails rails();

    SequenceColumn* column() const { return column_; }
    StackRail* rail() const { return rail_; }
    StepInspector* inspector() const { return inspector_; }

protected:
    void showEvent(QShowEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    StacksGroups groups_;
    SequenceColumn* column_;
    StackRail* rail_;
    StepInspector* inspector_;
};

} // namespace stacks
} // namespace qv
