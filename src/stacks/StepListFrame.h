#pragma once
// The pieces around the step list: the column headers, the list region (the list, or the empty-stack
// hint when the active stack has no steps) and the footer with the Edit/Show switch and the key hint.
#include <QWidget>

class QStackedLayout;
class QLabel;

namespace qv {

class AppStore;
class QVButton;

namespace stacks {

class StepListView;

class StepColumnHeaders : public QWidget {
    Q_OBJECT
public:
    explicit StepColumnHeaders(AppStore& store, QWidget* parent = nullptr);
    /// The header texts shown, left to right.
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppStore& store_;
};

class StepListRegion : public QWidget {
    Q_OBJECT
public:
    explicit StepListRegion(AppStore& store, QWidget* parent = nullptr);
    StepListView* list() const { return list_; }
    bool showsEmptyHint() const;

private:
    void refresh();
    AppStore& store_;
    QStackedLayout* stack_;
    QWidget* hint_;
    StepListView* list_;
};

class StackFooter : public QWidget {
    Q_OBJECT
public:
    explicit StackFooter(AppStore& store, QWidget* parent = nullptr);
    QVButton* editChip() const { return edit_; }
    QVButton* showChip() const { return show_; }
    QString hintText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    AppStore& store_;
    QVButton* edit_;
    QVButton* show_;
    QLabel* hint_;
};

} // namespace stacks
} // namespace qv
