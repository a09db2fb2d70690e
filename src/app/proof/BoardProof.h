#pragma once
// The board proof: an unattended check chosen on the command line. Once the main window has come up it
// waits for the show to settle, writes a picture of the board (or of the settings window, or the audio
// patch window), a text report and a marker file, writes picture and report once more after a further
// settling time, and quits when asked. It runs at most once per process.
//
// A file that cannot be written is told on standard error, and the run then ends with a non-zero exit
// status (2) when it quits; the picture of a live window that cannot be taken leaves an ".err" file
// ("NO_WINDOW", "NO_BITMAP" or "NO_PNG") beside the picture instead.
//
// Threads: main thread; the two steps run on the store's clock.
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/proof/ProofOptions.h"
#include "engine/core/EngineClock.h"
#include "model/SoundButton.h"

class QMainWindow;
class QWidget;

namespace qv {
class AppStore;
}

namespace qv::app {

/// The views and hooks the proof draws and calls; the application scene supplies them.
struct BoardProofViews {
    /// The main window, whose content is drawn at the picture's size (and given its size back after).
    std::function<QMainWindow*()> mainWindow;
    /// A board tile showing the pad at the given size; empty: no tile picture.
    std::function<std::unique_ptr<QWidget>(AppStore&, const SoundButton&, QSize)> padTile;
    /// Opens the audio patch window; empty while there is none.
    std::function<void(AppStore&)> openAudioPatch;
    /// The application's quit path, ending with the given exit status.
    std::function<void(int status)> quit;
};

class BoardProof final : public QObject {
    Q_OBJECT

public:
    static constexpr double kCaptureDelay = 1.8; // s after scheduling
    static constexpr double kSettleDelay = 0.6;  // s after the first capture
    static constexpr QSize kBoardSize{1440, 900};
    static constexpr QSize kTileSize{160, 90};
    /// The patch window's picture: the size it is built at, whatever room the screen leaves it.
    static constexpr QSize kPatchSize{1080, 720};
    static constexpr int kTilePadding = 20;
    static constexpr double kScale = 2;
    /// The exit status of a run that could not write one of its files.
    static constexpr int kWriteFailedStatus = 2;

    /// `options` empty: the program was started without "--snapshot"; nothing will run.
    BoardProof(std::optional<ProofOptions> options, BoardProofViews views, QObject* parent = nullptr);
    ~BoardProof() override;

    /// Called each time the main window is shown: the first call with "--snapshot" given prepares the
    /// surface and schedules the capture; every later call does nothing.
    void scheduleIfRequested(AppStore& store);
    bool scheduled() const { return scheduled_; }
    /// The marker has been written.
    bool finished() const { return finished_; }
    /// What could not be written, one line each.
    const std::vector<std::string>& failures() const { return failures_; }

    /// The report, written atomically.
    void writeReport(const std::filesystem::path& to);
    /// The board as the main window's content at kBoardSize (and the current page's first pad as a
    /// tile), or a live window for the settings and patch surfaces.
    void captureMainWindow(const std::filesystem::path& to, const std::string& surfaceKind);
    /// A live window of the application: the preferred surface ("settings": a sheet, that is a dialog
    /// modal to its window; "patch": a window titled with "Audio Patch", drawn at kPatchSize and given its
    /// size back after), else the active window, else the largest; each at least 600 × 400.
    void captureWindowCache(const std::filesystem::path& to, const std::string& preferredSurface);
    /// Renders the view off screen at `scale` and writes it as PNG; false when nothing could be drawn.
    bool render(QWidget& view, double scale, const std::filesystem::path& to);

private:
    void renderContent(QMainWindow& window, const std::filesystem::path& to);
    void captureStep();
    void finalStep();
    bool write(const std::filesystem::path& to, const std::string& bytes);
    void writeError(const std::string& code);

    std::optional<ProofOptions> options_;
    BoardProofViews views_;
    QPointer<AppStore> store_;
    bool scheduled_ = false;
    bool finished_ = false;
    std::vector<std::string> failures_;
    engine::WorkItemPtr step_;
};

} // namespace qv::app
