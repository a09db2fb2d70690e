#pragma once
// The recorder's window, a 940 × 740 window beside the board, which stays live while it is open (the
// recorder is made to record the show as it plays): the header with Close, the recording deck (source
// panel, recorder panel, status row), the output folder and takes panels and the footer notice; on a
// screen too short for it, all under the header scrolls. Where the screen has no room beside the main
// window it folds into a strip over the top bar (RecorderStrip), with "Full Window" to open it whole.
// It holds the SystemAudioRecorder it is handed while it is open: on showing it lists the sources and starts
// monitoring. Close during a take stops it first, shows it being finalized and goes once it is; a window
// taken away otherwise shuts the recorder down (a take under way is finalized and listed).
//
// The window's own status line (`localStatus`) is written only by its actions: the record button, the
// folder chooser and the placing of a take. The recorder's operations return at once; their outcome
// arrives with the recorder's phase, and the window reads it then. Folder panels and reveal go through
// the store's prompter. Return and Space stay with the window's buttons; the show keyboard takes every
// other key, Escape closes. Main thread.
#include <QSize>
#include <QWidget>

#include <memory>
#include <string>

#include "store/recorder/SystemAudioRecorder.h"
#include "shell/frame/RefreshOnce.h"
#include "shell/sheets/CompactSheet.h"

class QPushButton;
class QLabel;

namespace qv {
class ShellState;
class ShowEditing;
class ViewServices;
} // namespace qv

namespace qv::recorderviews {

class RecorderSourcePanel;
class RecorderPanel;
class RecorderOutputFolderPanel;
class RecorderTakesPanel;
class RecorderStatusRow;
class RecorderStrip;

class SystemAudioRecorderView final : public QWidget, public CompactSheet {
    Q_OBJECT
public:
    static constexpr QSize kFrame{940, 740};
    /// Its least height: the header and a part of the deck.
    static constexpr int kMinimumHeight = 360;
    using SourceMode = recorder::SystemAudioRecorder::SourceMode;
    using RecordedTake = recorder::SystemAudioRecorder::RecordedTake;

    /// The window of a recorder the store's recorder service made for it (RecorderService::open()).
    SystemAudioRecorderView(std::unique_ptr<recorder::SystemAudioRecorder> recorder, ShowEditing& editing,
                            ShellState& shell, ViewServices& services, QWidget* parent = nullptr);
    ~SystemAudioRecorderView() override;

    recorder::SystemAudioRecorder& recorder() const { return *recorder_; }
    const std::string& localStatus() const { return localStatus_; }

    /// Stops the take under way, or starts one of the chosen source (refused, with a message, when
    /// the application or device mode has nothing to record).
    void toggleRecording();
    /// The source type picker changed to `mode`.
    void applySourceMode(SourceMode mode);
    /// Places the take on the first empty pad of the page (or also on the active stack); the store's
    /// status becomes the window's.
    void addToBoard(const RecordedTake& take);
    void addToStack(const RecordedTake& take);
    void chooseOutputFolder();

    // ---- CompactSheet: the strip (RecorderStrip) in place of the whole window.
    void setCompact(bool compact) override;
    bool isCompact() const override { return compact_; }
    QSize compactMinimum() const override;
    void setOnFormAsked(std::function<void(bool compact)> asked) override { formAsked_ = std::move(asked); }
    RecorderStrip* strip() const { return strip_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* header();
    QWidget* recordingDeck(QWidget* parent);
    QWidget* footerNotice(QWidget* parent);
    void close();
    void refreshSequence();
    /// One monitoring request on the next turn, however many asked for it before: prepareMonitoring()
    /// when any was `forced`, else monitorSelection().
    void requestMonitoring(bool forced = true);
    void startMonitoring();
    void setLocalStatus(std::string status);
    /// The status in the status row and in the strip.
    void showStatus();
    void onPhaseChanged();
    void onSelectionChanged();
    /// Settles the start or stop this window asked for, once the recorder's phase tells its outcome.
    void settlePending();

    std::unique_ptr<recorder::SystemAudioRecorder> recorder_;
    ShowEditing& editing_;
    ShellState& shell_;
    ViewServices& services_;
    std::string localStatus_;
    RecorderSourcePanel* sourcePanel_ = nullptr;
    RecorderPanel* recorderPanel_ = nullptr;
    RecorderStatusRow* statusRow_ = nullptr;
    RecorderOutputFolderPanel* folderPanel_ = nullptr;
    RecorderTakesPanel* takesPanel_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* whole_ = nullptr; // the header and everything under it
    RecorderStrip* strip_ = nullptr;
    bool compact_ = false;
    std::function<void(bool)> formAsked_;
    std::string lastSourceID_, lastDeviceID_;
    bool opened_ = false;
    RefreshOnce monitoring_{this, [this] { startMonitoring(); }};
    bool monitoringForced_ = false;
    bool closeAfterTake_ = false; // Close was asked for during a take: the window goes once it ends
    enum class Pending { none, start, stop };
    Pending pending_ = Pending::none;
};

} // namespace qv::recorderviews
