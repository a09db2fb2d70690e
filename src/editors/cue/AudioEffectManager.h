#pragma once
// The Cue Editor sheet: the frame the trim and fades panel and the six tab pages plug into. A header
// with the pad's name and rename fields; a left column with the transport and loop chips, the
// "Trim · Fades" box and the master meter; a right column with the tab strip over six tab areas that
// stay built; a footer with Reset Cue, Cancel (Escape) and Save (Return). It edits the working copy of
// its CueEditorModel and shows it; what the buttons do is the model's. Cancel, Escape and the window's
// close ask before unsaved changes are thrown away. Main thread only.
#include <QWidget>

#include <array>
#include <memory>

#include "editors/cue/CueEditorModel.h"
#include "store/core/EngineFwd.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace qv {

class EditorGroupBox;
class HorizontalVU;
class QVButton;
class SegmentedPicker;

class AudioEffectManager : public QWidget {
    Q_OBJECT
public:
    /// The sheet on `pad`: the model is made here and appears at once (the length is measured, the
    /// peaks start loading).
    AudioEffectManager(CueEditorStore store, SoundButton pad, QWidget* parent = nullptr);
    ~AudioEffectManager() override;

    CueEditorModel& model() { return *model_; }

    /// Puts a tab's page into its area in place of the placeholder (the sheet takes it). The image,
    /// dynamics, MIDI and video pages are framed in their group boxes here; the EQ and FX pages bring
    /// their own.
    void setTabPage(AEMRightTab tab, QWidget* page);
    /// The page in a tab's area (the placeholder until one is set).
    QWidget* tabPage(AEMRightTab tab) const { return pages_[std::size_t(tab)]; }
    /// Puts the trim and fades panel into the "Trim · Fades" box in place of its empty slot.
    void setTrimPanel(QWidget* panel);
    QWidget* trimPanel() const { return trimSlot_; }

    // The controls, by name (tests and the pages' tests).
    enum class Control { play, stop, pause, loopSelection, loopStart, loopEnd, rename, resetCue, cancel, save };
    QAbstractButton* control(Control which) const;
    QAbstractButton* tabButton(AEMRightTab tab) const;
    /// The header's line while not renaming.
    QString headerText() const;
    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* subtitleField() const { return subtitleField_; }
    /// The tab area shown.
    QWidget* shownTabArea() const;
    HorizontalVU* meter() const { return meter_; }

    /// The header's line: "<title> — <subtitle>", the title alone, or "Empty pad".
    static QString headerLine(const SoundButton& pad);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    /// The window's close asks about unsaved changes as Cancel does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    QWidget* buildFooter();
    /// Shows the model (quietly: nothing written back).
    void refresh();
    void flipRenaming();

    std::unique_ptr<CueEditorModel> model_;
    // Header
    QLabel* headerLine_ = nullptr;
    QWidget* renameFields_ = nullptr;
    QStackedWidget* titleArea_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLineEdit* subtitleField_ = nullptr;
    QVButton* rename_ = nullptr;
    // Left column
    std::array<QAbstractButton*, 3> transport_{};
    std::array<QVButton*, 3> loopChips_{};
    EditorGroupBox* trimBox_ = nullptr;
    QWidget* trimSlot_ = nullptr;
    HorizontalVU* meter_ = nullptr;
    engine::WorkItemPtr meterTimer_;
    // Right column
    SegmentedPicker* tabs_ = nullptr;
    QStackedWidget* tabArea_ = nullptr;
    std::array<QWidget*, 6> pages_{};
    // Footer
    QVButton* resetCue_ = nullptr;
    QVButton* cancel_ = nullptr;
    QVButton* save_ = nullptr;
};

} // namespace qv
