#pragma once
// The left half of the recording deck: what to capture (the system mix, one application or an input
// device), the take name and the file format. The pickers write straight into the recorder; the
// window is told of a refresh press and of a change of source type, which it turns into the recorder's
// operations. Main thread.
#include <QWidget>

#include "store/recorder/SystemAudioRecorder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qv {
class SegmentedPicker;
}

namespace qv::recorderviews {

class RecorderSourcePanel final : public QWidget {
    Q_OBJECT
public:
    RecorderSourcePanel(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);

    /// The take name as typed.
    QString title() const;
    /// Shows the recorder's source lists, selection, format and phase (locked while a take runs).
    void sync();

signals:
    void refreshRequested();
    void sourceModeChosen(recorder::SystemAudioRecorder::SourceMode mode);

private:
    void fillPickers();

    recorder::SystemAudioRecorder& recorder_;
    QPushButton* refresh_ = nullptr;
    SegmentedPicker* sourceType_ = nullptr;
    QStackedWidget* sourceControl_ = nullptr;
    QComboBox* applications_ = nullptr;
    QComboBox* devices_ = nullptr;
    QLabel* description_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* format_ = nullptr;
};

} // namespace qv::recorderviews
