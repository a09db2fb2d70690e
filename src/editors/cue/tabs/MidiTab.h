#pragma once
// The Cue Editor's "MIDI" page: the note that the pad sends when it fires, and the channel and note that
// fire it, with a learn of the input. It edits the working copy only (nothing is heard or sent while
// editing) and writes no binding into it until the operator changes a control. The sheet frames it in
// its "MIDI" box. Main thread only.
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "model/MidiBinding.h"

class QAbstractButton;
class QCheckBox;

namespace qv {

class CueEditorModel;
class TabStepper;

/// The binding the page shows and edits: the pad's, or a fresh one while it has none.
MidiBinding shownMidi(const std::optional<MidiBinding>& midi);

class MidiTab : public QWidget {
    Q_OBJECT
public:
    enum class Stepper { inChannel, inNote, outChannel, outNote, velocity };

    explicit MidiTab(CueEditorModel& model, QWidget* parent = nullptr);

    /// Shows the working copy quietly (also on every change of the model).
    void refresh();

    QCheckBox* sendOnFire() const { return sendOnFire_; }
    QCheckBox* noteOffOnStop() const { return noteOffOnStop_; }
    TabStepper* stepper(Stepper which) const { return steppers_[std::size_t(which)]; }
    QAbstractButton* learnButton() const { return learn_; }

private:
    /// Writes the shown binding with one change into the working copy.
    void write(const std::function<void(MidiBinding&)>& change);
    void learn();
    /// A learn that landed in the show brings its input into the working copy, so a Save keeps it.
    void takeLearnedInput();

    CueEditorModel& model_;
    QCheckBox* sendOnFire_ = nullptr;
    QCheckBox* noteOffOnStop_ = nullptr;
    std::array<TabStepper*, 5> steppers_{};
    QAbstractButton* learn_ = nullptr;
    /// The show's binding of the pad when the learn was armed; unset while none waits.
    std::optional<std::optional<MidiBinding>> learnFrom_;
};

} // namespace qv
