#pragma once
// The frame of a workspace: a centre filling the middle, a left and a right rail sliding in over its
// edges, and a splitter on the inner edge of each open rail. A rail's width is held here while its
// splitter is dragged and reaches the store once, on release; the centre's insets follow the stored
// widths only, so during a drag the rail grows over the centre and the centre is laid out once, on
// release. The insets slide along the rail curve when a rail opens or closes.
//
// The frame does not know which workspace it frames: FrameRails says where that workspace keeps its
// rails in the view preferences.
#include <QString>
#include <QWidget>

#include <optional>

#include "model/SavedViewLayout.h"
#include "model/ViewChrome.h"

namespace qv {

class SlideRail;
class SizeDragHandle;
class ViewPrefs;

/// Where a workspace keeps its rails: its open flags and widths, their setter and change signal, the
/// View menu's switches that show each rail at all, and the widths a splitter may give them.
struct FrameRails {
    const WorkspaceChromeState& (ViewPrefs::*chrome)() const = nullptr;
    void (ViewPrefs::*setChrome)(WorkspaceChromeState) = nullptr;
    void (ViewPrefs::*chromeChanged)() = nullptr;
    bool ViewChrome::*showLeft = nullptr;
    bool ViewChrome::*showRight = nullptr;
    double leftMin = 0, leftMax = 0;
    double rightMin = 0, rightMax = 0;
    /// The splitters' tool tip (none: no tip).
    QString handleTip;
};

class WorkspaceFrame : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double leftInset READ leftInset WRITE setLeftInset)
    Q_PROPERTY(double rightInset READ rightInset WRITE setRightInset)
public:
    WorkspaceFrame(ViewPrefs& view, FrameRails rails, QWidget* parent = nullptr);

    /// Puts the centre and the rails' contents in, once, before the frame is shown; the rails then stand
    /// where the store says, without a slide.
    void setPieces(QWidget* centre, QWidget* leftContent, QWidget* rightContent);

    QWidget* centre() const { return centre_; }
    SlideRail* leftRail() const { return left_; }
    SlideRail* rightRail() const { return right_; }
    SizeDragHandle* leftHandle() const { return leftHandle_; }
    SizeDragHandle* rightHandle() const { return rightHandle_; }
    /// The rail width held while its splitter is dragged.
    std::optional<double> liveLeft() const { return liveLeft_; }
    std::optional<double> liveRight() const { return liveRight_; }

    /// Derived from the store: the rail's View switch, its open flag and no stage focus.
    bool leftOpen() const;
    bool rightOpen() const;
    /// A splitter of the layout (this frame's or another's) is being dragged.
    bool dragging() const;

    double leftInset() const { return leftInset_; }
    void setLeftInset(double v);
    double rightInset() const { return rightInset_; }
    void setRightInset(double v);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    const WorkspaceChromeState& chrome() const;
    void refresh();
    void place();
    void wireHandle(SizeDragHandle* handle, bool left);

    ViewPrefs& view_;
    FrameRails rails_;
    QWidget* centre_ = nullptr;
    SlideRail* left_ = nullptr;
    SlideRail* right_ = nullptr;
    SizeDragHandle* leftHandle_ = nullptr;
    SizeDragHandle* rightHandle_ = nullptr;
    std::optional<double> liveLeft_;
    std::optional<double> liveRight_;
    double leftInset_ = 0;
    double rightInset_ = 0;
};

} // namespace qv
