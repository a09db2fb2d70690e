#pragma once
// The pieces around the step list: the column headers, the list region (the list, or the empty-stack
// hint when the active stack has no steps) and the footer with the Edit/Show switch and the key hint.
#include <QWidget>

class QStackedLayout;
class QLabel;

namespace qv {

class CueStacks;
class Playback;
class QVButton;
class ShellState;
class ShowDocument;
class ViewPrefs;
class ViewServices;

namespace stacks {

class StepListView;

class StepColumnHeaders : public QWidget {
    Q_OBJECT
public:
    explicit StepColumnHeaders(const ViewPrefs& view, QWidget* parent = nullptr);
    /// The header texts shown, left to right.
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const ViewPrefs& view_;
};

class StepListRegion : public QWidget {
    Q_OBJECT
public:
    /// The groups are handed on to the step list; the region itself reads only the active stack.
    StepListRegion(CueStacks& stacks, Playback& playback, ShellState& shell, const ViewPrefs& view,
                   const ShowDocument& document, ViewServices& services, QWidget* parent = nullptr);
    StepListView* list() const { return list_; }
    bool showsEmptyHint() const;

private:
    void refresh();
    const CueStacks& stacks_;
    QStackedLayout* stack_;
    QWidget* hint_;
    StepListView* list_;
};

class StackFooter : public QWidget {
    Q_OBJECT
public:
    StackFooter(CueStacks& stacks, const ShowDocument& document, QWidget* parent = nullptr);
    QVButton* editChip() const { return edit_; }
    QVButton* showChip() const { return show_; }
    QString hintText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    CueStacks& stacks_;
    QVButton* edit_;
    QVButton* show_;
    QLabel* hint_;
};

} // namespace stacks
} // namespace qv
