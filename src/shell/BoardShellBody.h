#pragma once
// The body of the main window in the board workspace: the centre stage filling the middle, the left
// stage rail and the right inspector sliding in over its edges, and a splitter on the inner edge of each
// open rail. The centre's insets follow the stored rail widths only, so during a splitter drag the rail
// grows over the centre and the centre is laid out once, on release.
#include <QWidget>

#include <optional>

#include "shell/ShellParts.h"

namespace qv {

class AppStore;
class SlideRail;
class SizeDragHandle;

class BoardShellBody : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double leftInset READ leftInset WRITE setLeftInset)
    Q_PROPERTY(double rightInset READ rightInset WRITE setRightInset)
public:
    BoardShellBody(AppStore& store, const ShellParts& parts, QWidget* parent = nullptr);

    QWidget* centerStage() const { return centre_; }
    SlideRail* leftRail() const { return left_; }
    SlideRail* rightRail() const { return right_; }
    SizeDragHandle* leftHandle() const { return leftHandle_; }
    SizeDragHandle* rightHandle() const { return rightHandle_; }
    /// The rail width held while its splitter is dragged.
    std::optional<double> liveLeft() const { return liveLeft_; }
    std::optional<double> liveRight() const { return liveRight_; }

    /// Derived from the store: the rail's view-chrome flag, its open flag and no stage focus.
    bool leftOpen() const;
    bool rightOpen() const;
    bool dragging() const;

    double leftInset() const { return leftInset_; }
    void setLeftInset(double v);
    double rightInset() const { return rightInset_; }
    void setRightInset(double v);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void placeChildren();
    void wireHandle(SizeDragHandle* handle, bool left);

    AppStore& store_;
    QWidget* centre_ = nullptr;
    SlideRail* left_ = nullptr;
    SlideRail* right_ = nullptr;
    SizeDragHandle* leftHandle_ = nullptr;
    SizeDragHandle* rightHandle_ = nullptr;
    std::optional<double> liveLeft_;
    std::optional<double> liveRight_;
    double leftInset_ = 0;
    double rightInset_ = 0;
    bool lastLeftOpen_ = false;
    bool lastRightOpen_ = false;
};

} // namespace qv
