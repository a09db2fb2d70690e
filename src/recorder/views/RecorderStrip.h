#pragma once
// The recorder folded into one bar, for a screen with no room beside the main window: the record button,
// the take's clock, the input's meters, the status line (whole on a click), "Full Window" and "Close".
// It lies over the right end of the main window's top bar, so the board it records stays in sight. It reads the recorder as the
// whole window does; the window owns both and says which is shown. Main thread.
#include <QWidget>

#include <string>

#include "store/recorder/SystemAudioRecorder.h"

class QLabel;
class QPushButton;

namespace qv {
class ElidedLabel;
class InstrumentLadderMeters;
} // namespace qv

namespace qv::recorderviews {

class RecorderStrip final : public QWidget {
    Q_OBJECT
public:
    /// The bar's height, and the least width its controls are shown in.
    static constexpr QSize kMinimum{460, 44};

    explicit RecorderStrip(recorder::SystemAudioRecorder& recorder, QWidget* parent = nullptr);

    QPushButton* recordButton() const { return record_; }
    QPushButton* fullButton() const { return full_; }
    QPushButton* closeButton() const { return close_; }
    ElidedLabel* statusLabel() const { return status_; }

    void syncPhase();
    void syncElapsed();
    void syncMeters();
    /// The status line as the window's status row shows it.
    void showStatus(const std::string& localStatus);

signals:
    void recordPressed();
    void fullPressed();
    void closePressed();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    recorder::SystemAudioRecorder& recorder_;
    QPushButton* record_ = nullptr;
    QLabel* clock_ = nullptr;
    InstrumentLadderMeters* meters_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QPushButton* full_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace qv::recorderviews
