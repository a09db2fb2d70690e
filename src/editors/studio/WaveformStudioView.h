#pragma once
// The waveform studio: one pad's marks and fades on a big waveform, every edit heard and kept at once.
// A header (name, rename, transport, Loop, Done, close), a mode bar with the mark readouts, the trim
// editor's surface and the bottom tools of the mode.
#include <QWidget>

#include <functional>
#include <memory>

#include "editors/cue/CueEditorModel.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace qv {

class EditorSlot;
class LineLimitedLabel;
class SegmentedPicker;
class StudioFadesTools;
class StudioMarksTools;
class WaveformStudioModel;

class WaveformStudioView final : public QWidget {
    Q_OBJECT
public:
    WaveformStudioView(CueEditorStore store, SoundButton pad, QWidget* parent = nullptr);
    ~WaveformStudioView() override;

    WaveformStudioModel& model() { return *model_; }

    /// Puts the trim editor on the wave surface. `sync` brings it up to date with the copy and the
    /// playhead; the view calls it on every change and, while the pad sounds, 24 times a second.
    void setEditor(QWidget* editor, std::function<void()> sync);
    QWidget* surface() const { return surface_; }
    QWidget* editor() const;

    // For tests.
    QLabel* nameLabel() const { return name_; }
    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* subtitleField() const { return subtitleField_; }
    QAbstractButton* renameButton() const { return rename_; }
    QAbstractButton* playButton() const { return play_; }
    QAbstractButton* stopButton() const { return stop_; }
    QAbstractButton* pauseButton() const { return pause_; }
    QCheckBox* loopToggle() const { return loop_; }
    QAbstractButton* doneButton() const { return done_; }
    QAbstractButton* closeButton() const { return close_; }
    SegmentedPicker* modePicker() const { return mode_; }
    LineLimitedLabel* hintLabel() const { return hint_; }
    /// "IN 0:01.00", "OUT …", "SEL …", and in the fades mode "FI …", "FO …", as shown.
    QStringList chipTexts() const;
    StudioMarksTools* marksTools() const { return marksTools_; }
    StudioFadesTools* fadesTools() const { return fadesTools_; }
    bool followingPlayhead() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildModeBar();
    QWidget* buildSurface();
    QWidget* buildTools();
    void installEditor();
    void refresh();
    void followVoices();

    std::unique_ptr<WaveformStudioModel> model_;
    QLabel* name_ = nullptr;
    QWidget* renameFields_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLineEdit* subtitleField_ = nullptr;
    QAbstractButton* rename_ = nullptr;
    QAbstractButton* play_ = nullptr;
    QAbstractButton* stop_ = nullptr;
    QAbstractButton* pause_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QAbstractButton* done_ = nullptr;
    QAbstractButton* close_ = nullptr;
    SegmentedPicker* mode_ = nullptr;
    LineLimitedLabel* hint_ = nullptr;
    std::vector<QLabel*> chips_;
    QWidget* surface_ = nullptr;
    QStackedWidget* tools_ = nullptr;
    StudioMarksTools* marksTools_ = nullptr;
    StudioFadesTools* fadesTools_ = nullptr;
    EditorSlot* slot_ = nullptr;
};

} // namespace qv
