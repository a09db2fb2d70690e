#pragma once
// The right rail of the stacks workspace: the selected step in five collapsible sections (BASICS,
// TIMING, TRIGGERS, STACK, PAD). Every value is read from the store's current copy of the step and every
// edit writes that copy back with one field changed, so an edit made elsewhere meanwhile is kept. A
// field that has the keyboard is not overwritten while the same step stays selected.
#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

#include "model/Quorvale.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QStackedLayout;
class QVBoxLayout;

namespace qv {

class CueStacks;
class MotionValue;
class QVButton;
class ShellState;
class ShowDocument;

namespace stacks {

class CueNumberField;

/// A section's header: chevron, title and, while collapsed, the summary.
class SectionHeader : public QAbstractButton {
    Q_OBJECT
public:
    SectionHeader(const QString& title, QWidget* parent = nullptr);
    void setExpanded(bool on);
    bool expanded() const { return expanded_; }
    void setSummary(const QString& s);
    QString summary() const { return summary_; }
    /// The summary as drawn (none while expanded).
    QString shownSummary() const { return expanded_ ? QString() : summary_; }
    QSize sizeHint() const override { return {200, 30}; }
    /// The chevron's quarter turn as drawn, 0 collapsed … 1 expanded.
    MotionValue* turn() const { return turn_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString summary_;
    bool expanded_ = false;
    /// The chevron's quarter turn, 0 collapsed … 1 expanded.
    MotionValue* turn_ = nullptr;
};

class StepInspector : public QWidget {
    Q_OBJECT
public:
    enum Section { basics, timing, triggers, stack, pad, sectionCount };

    StepInspector(CueStacks& stacks, const ShowDocument& document, ShellState& shell, QWidget* parent = nullptr);

    std::optional<StackStep> selectedStep() const;
    bool isEmptyShown() const;
    SectionHeader* header(Section s) const { return headers_[s]; }
    QWidget* body(Section s) const { return bodies_[s]; }
    bool isExpanded(Section s) const;
    void setExpanded(Section s, bool on);
    /// BASICS, TIMING and PAD open; TRIGGERS and STACK collapsed.
    void resetSections();
    QVButton* resetButton() const { return reset_; }

    // Controls, for tests and the workspace.
    QLineEdit* titleField() const { return title_; }
    CueNumberField* numberField() const { return number_; }
    QCheckBox* armedBox() const { return armed_; }
    QCheckBox* flaggedBox() const { return flagged_; }
    QPlainTextEdit* notesEditor() const { return notes_; }
    QSlider* preWaitSlider() const { return preWait_; }
    QLabel* preWaitReadout() const { return preWaitText_; }
    QAbstractButton* continueSegment(StackContinueMode m) const;
    QWidget* postWaitBlock() const { return postBlock_; }
    QSlider* postWaitSlider() const { return postWait_; }
    QLabel* postWaitReadout() const { return postWaitText_; }
    QLabel* afterEndNote() const { return afterEndNote_; }
    QLineEdit* hotkeyField() const { return hotkey_; }
    QCheckBox* fadeBox() const { return fade_; }
    QComboBox* secondTriggerPicker() const { return second_; }
    QComboBox* defaultContinuePicker() const { return defaultContinue_; }
    QPlainTextEdit* stackNotesEditor() const { return stackNotes_; }
    QLabel* padBrokenNotice() const { return padBroken_; }
    QLabel* padTitleValue() const { return padTitle_; }
    QLabel* padLengthValue() const { return padLength_; }
    QVButton* cueEditorButton() const { return cueEditor_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    QWidget* buildBasics();
    QWidget* buildTiming();
    QWidget* buildTriggers();
    QWidget* buildStack();
    QWidget* buildPad();
    void refresh();
    /// Writes the selected step as the store holds it now, with `change` applied.
    void writeStep(const std::function<void(StackStep&)>& change);

    CueStacks& stacks_;
    const ShowDocument& document_;
    ShellState& shell_;
    std::optional<Uuid> shownStep_;
    bool refreshing_ = false;
    QVButton* reset_ = nullptr;
    QStackedLayout* stackLayout_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* scroll_ = nullptr;
    SectionHeader* headers_[sectionCount]{};
    QWidget* bodies_[sectionCount]{};
    bool expanded_[sectionCount]{true, true, false, false, true};

    QLineEdit* title_ = nullptr;
    CueNumberField* number_ = nullptr;
    QCheckBox* armed_ = nullptr;
    QCheckBox* flagged_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QSlider* preWait_ = nullptr;
    QLabel* preWaitText_ = nullptr;
    QButtonGroup* continueGroup_ = nullptr;
    QWidget* postBlock_ = nullptr;
    QSlider* postWait_ = nullptr;
    QLabel* postWaitText_ = nullptr;
    QLabel* afterEndNote_ = nullptr;
    QLineEdit* hotkey_ = nullptr;
    QCheckBox* fade_ = nullptr;
    QComboBox* second_ = nullptr;
    QComboBox* defaultContinue_ = nullptr;
    QPlainTextEdit* stackNotes_ = nullptr;
    QLabel* padBroken_ = nullptr;
    QWidget* padRows_ = nullptr;
    QLabel* padTitle_ = nullptr;
    QLabel* padLength_ = nullptr;
    QVButton* cueEditor_ = nullptr;
};

} // namespace stacks
} // namespace qv
