#pragma once
// The panels under the recording deck: the output folder (its path, "Show" and "Choose…") and the takes
// found there, one row each with audition, "Board", "Stack" and reveal. The buttons are reported to the
// window, which owns the store, the prompter and the window's status line. Main thread.
#include <QWidget>

#include <vector>

#include "store/recorder/SystemAudioRecorder.h"
#include "recorder/views/RecorderViewKit.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv::recorderviews {

using RecordedTake = recorder::SystemAudioRecorder::RecordedTake;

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
    /// Rebuilds the list from the recorder's takes.
    void syncTakes();
    /// Play or stop on each row.
    void syncAudition();

signals:
    void auditionPressed(const qv::recorderviews::RecordedTake& take);
    void boardPressed(const qv::recorderviews::RecordedTake& take);
    void stackPressed(const qv::recorderviews::RecordedTake& take);
    void revealPressed(const qv::recorderviews::RecordedTake& take);

private:
    QWidget* takeRow(const RecordedTake& take);

    recorder::SystemAudioRecorder& recorder_;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> auditionButtons_;
};

} // namespace qv::recorderviews
