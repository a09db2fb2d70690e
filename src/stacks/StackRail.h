#pragma once
// The left rail of the stacks workspace: a header with the stack count, New Stack and the stack actions,
// and the list of the show's stacks (a model and a delegate). A click selects a stack, or, while a step
// is armed for moving, sends that step to the end of the clicked stack. Every row's rectangle in window
// coordinates is reported to the store for the step-move hit tests.
#include <QListView>
#include <QWidget>

#include "platform/core/Uuid.h"
#include "shell/widgets/RowDiffModel.h"

class QLabel;

namespace qv {

class CueStacks;
class KeyedMotion;
class QVButton;
class ShellState;
class ShowDocument;
class ViewPrefs;
class ViewServices;

namespace stacks {

struct StackRailRow {
    Uuid key;
    std::string name;
    std::size_t steps = 0;
    bool active = false;
    bool moveTarget = false;
    bool running = false;
    std::string text() const { return name; }
    friend bool operator==(const StackRailRow&, const StackRailRow&) = default;
};

class StackRailModel : public RowDiffModel<StackRailRow> {
    Q_OBJECT
public:
    StackRailModel(const CueStacks& stacks, const ShowDocument& document, QObject* parent = nullptr);
    void refresh();

private:
    const CueStacks& stacks_;
    const ShowDocument& document_;
};

class StackRailList : public QListView {
    Q_OBJECT
public:
    StackRailList(CueStacks& stacks, const ShowDocument& document, ShellState& shell, const ViewPrefs& view,
                  ViewServices& services, StackRailModel* model, QWidget* parent = nullptr);
    /// The rows' rectangles in window coordinates, as reported to the store.
    std::map<Uuid, QRectF> rowFrames() const;
    void reportFrames();
    /// The active stack's highlight as drawn, per row (tests).
    KeyedMotion* activeMotion() const { return active_; }

protected:
    void contextMenuEvent(QContextMenuEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void moveEvent(QMoveEvent*) override;

private:
    CueStacks& stacks_;
    const ShowDocument& document_;
    ShellState& shell_;
    const ViewPrefs& view_;
    ViewServices& services_;
    StackRailModel* model_;
    KeyedMotion* active_ = nullptr;
};

class StackRail : public QWidget {
    Q_OBJECT
public:
    StackRail(CueStacks& stacks, const ShowDocument& document, ShellState& shell, const ViewPrefs& view,
              ViewServices& services, QWidget* parent = nullptr);
    StackRailList* list() const { return list_; }
    StackRailModel* model() const { return model_; }
    QVButton* newStackButton() const { return newStack_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CueStacks& stacks_;
    const ShowDocument& document_;
    ShellState& shell_;
    StackRailModel* model_;
    StackRailList* list_;
    QLabel* count_;
    QVButton* newStack_;
};

} // namespace stacks
} // namespace qv
