#pragma once
// The scrolling list of the active stack's steps. Besides showing the rows it carries the whole pointer
// work of a row: a click selects the step and moves the playhead, a one-second hold arms the step move
// (the store's timer), a drag carries the step onto another row or a stack of the rail, a tap on
// another row drops an armed step there, a double click on the cue number opens its editor, and a
// secondary click opens the step's menu. It keeps the selected or just-fired row in view and reports
// the rows' rectangles to the store for the move hit tests.
#include <QListView>

#include <optional>

#include "stacks/StepRowDelegate.h"

class QLineEdit;

namespace qv {

class CueStacks;
class MotionValue;
class Playback;
class ShellState;
class ShowDocument;
class ViewPrefs;
class ViewServices;

namespace stacks {

class StepListView : public QListView {
    Q_OBJECT
public:
    StepListView(CueStacks& stacks, Playback& playback, ShellState& shell, const ViewPrefs& view,
                 const ShowDocument& document, ViewServices& services, QWidget* parent = nullptr);

    StepListModel* stepModel() const { return model_; }
    StepRowDelegate* rowDelegate() const { return delegate_; }
    StepRowMotion* rowMotion() const { return motion_; }
    /// The scroll position as it glides to a row.
    MotionValue* scrollMotion() const { return scroll_; }
    /// The item rectangle of a step's row (view coordinates), empty when not listed.
    QRect rowRect(const Uuid& stepId) const;
    /// The open cue-number editor, else nullptr.
    QLineEdit* numberEditor() const { return editor_; }
    std::map<Uuid, QRectF> rowFrames() const;
    void reportFrames();

    /// The dashed drop highlight over the list.
    void setDropHighlight(bool on);
    bool dropHighlight() const { return dropHighlight_; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void hideEvent(QHideEvent*) override;

private:
    struct Press {
        Uuid stepId;
        std::size_t index = 0;
        QPointF startWindow;
        double startedAt = 0;
    };
    const StepRow* rowAtPoint(const QPoint& p) const;
    QPointF toWindow(const QPointF& viewportPoint) const;
    void followPlayhead();
    void followFlash();
    void scrollRowToTop(const Uuid& stepId);
    void syncEditor();
    void commitNumber();
    void endPress();

    CueStacks& stacks_;
    Playback& playback_;
    ShellState& shell_;
    const ViewPrefs& view_;
    ViewServices& services_;
    StepListModel* model_;
    StepRowDelegate* delegate_;
    StepRowMotion* motion_;
    MotionValue* scroll_;
    StepDragLook drag_;
    std::optional<Press> press_;
    bool suppressNextClick_ = false;
    QLineEdit* editor_ = nullptr;
    std::optional<Uuid> editorStep_;
    bool dropHighlight_ = false;
};

} // namespace stacks
} // namespace qv
