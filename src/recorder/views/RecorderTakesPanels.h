#pragma once
// The panels under the recording deck: the output folder (its path, "Show" and "Choose…") and the takes
// found there, a list over the takes' model with audition, "Board", "Stack" and reveal on each row. The
// buttons are reported to the window, which owns the store, the prompter and the window's status line.
// Main thread.
#include <QWidget>

#include "recorder/views/RecorderTakeList.h"
#include "recorder/views/RecorderViewKit.h"
#include "store/recorder/SystemAudioRecorder.h"

class QLabel;
class QPushButton;

namespace qv::recorderviews {

class RecorderOutputFolderPanel final : public RoundedPanel {
    Q_OBJECT
public:
    RecorderOutputFolderPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);
    /// The folder's path, and "Choose…" locked while a take is under way.
    void sync();

signals:
    void showPressed();
    void choosePressed();

private:
    recorder::SystemAudioRecorder& recorder_;
    QLabel* path_ = nullptr;
    QPushButton* choose_ = nullptr;
};

class RecorderTakesPanel final : public RoundedPanel {
    Q_OBJECT
public:
    RecorderTakesPanel(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);
    /// The list follows the recorder's takes.
    void syncTakes();
    /// Play or stop on each row.
    void syncAudition();
    RecorderTakeView* list() const { return list_; }

signals:
    void auditionPressed(const qv::recorderviews::RecordedTake& take);
    void boardPressed(const qv::recorderviews::RecordedTake& take);
    void stackPressed(const qv::recorderviews::RecordedTake& take);
    void revealPressed(const qv::recorderviews::RecordedTake& take);

private:
    void rowPressed(RecorderTakeDelegate::Part part, int row);

    recorder::SystemAudioRecorder& recorder_;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    RecorderTakeModel* model_ = nullptr;
    RecorderTakeView* list_ = nullptr;
};

} // namespace qv::recorderviews
