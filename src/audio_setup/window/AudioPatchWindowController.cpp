#include "audio_setup/window/AudioPatchWindowController.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "audio_setup/window/AudioPatchView.h"
#include "shell/ShowKeymap.h"
#include "shell/frame/AppWindowPlacement.h"
#include "shell/theme/ShellStyle.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

using Sheet = ShellState::Sheet;

// The top-level window: its close is the controller's to allow.
class PatchWindow final : public QWidget {
public:
    PatchWindow() : QWidget(nullptr, Qt::Window) {}

    std::function<bool()> shouldClose;
    std::function<void()> willClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (shouldClose && !shouldClose()) {
            event->ignore();
            return;
        }
        event->accept();
        if (willClose) willClose();
    }
};

} // namespace

QString AudioPatchWindowController::title() { return QStringLiteral("Quorvales \u00b7 Audio Patch"); }

AudioPatchWindowController::AudioPatchWindowController(QObject* parent) : QObject(parent) {}

AudioPatchWindowController::~AudioPatchWindowController() { delete window_.data(); }

void AudioPatchWindowController::attach(std::optional<PatchViewContext> groups) {
    // One store's groups come together: its patch group names them.
    if ((groups ? &groups->patch : nullptr) == (groups_ ? &groups_->patch : nullptr)) return;
    if (groups_ && window_) groups_->shell.setShown(Sheet::showAudioPatch, false);
    dropWindow();
    disconnect(storeGone_);
    groups_.reset();
    if (!groups) return;
    groups_.emplace(*groups);
    // A window over a store that goes would read groups that are gone.
    storeGone_ = connect(&groups->patch, &QObject::destroyed, this, [this] {
        groups_.reset();
        delete window_.data();
    });
}

void AudioPatchWindowController::open() {
    if (!groups_) return;
    ShellState& shell = groups_->shell;
    shell.setShown(Sheet::showSetup, false);
    if (window_) {
        AppWindowPlacement::present(window_, true, false);
        shell.setShown(Sheet::showAudioPatch, true);
        shell.setStatusMessage("Audio Patch");
        return;
    }
    build(*groups_);
    shell.setShown(Sheet::showAudioPatch, true);
    shell.setStatusMessage("Audio Patch open", [&shell] { return shell.isShown(Sheet::showAudioPatch); });
    groups_->patch.refreshDevices();
}

void AudioPatchWindowController::build(const PatchViewContext& groups) {
    auto* window = new PatchWindow;
    window->setObjectName(QStringLiteral("AudioPatchWindow"));
    window->setWindowTitle(title());
    ShellStyle::applyTo(window);

    view_ = new AudioPatchView(groups, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    window->resize(kSize);
    AppWindowPlacement::centerOnMainApp(window);
    // Three floors: the window's (880 × 560 with its frame), its content's (980 × 640) and the view's own
    // (1000 × 660). The largest binds, so no region is ever cut off or scrolled away.
    window->setMinimumSize(kMinimumWindow.expandedTo(kMinimumContent).expandedTo(AudioPatchView::kMinimumSize));
    // Escape is its Close: asked about unapplied changes as the close button asks.
    ShowKeymap::closeOnEscape(*window);
    window->shouldClose = [this] { return windowShouldClose(); };
    window->willClose = [this] { windowWillClose(); };
    window_ = window;
    AppWindowPlacement::present(window, true, true);
}

bool AudioPatchWindowController::windowShouldClose() {
    if (!groups_) return true;
    return groups_->patch.requestCloseAudioPatch(false);
}

void AudioPatchWindowController::windowWillClose() {
    if (groups_) groups_->shell.setShown(Sheet::showAudioPatch, false);
    dropWindow();
}

void AudioPatchWindowController::closeWindow() { dropWindow(); }

void AudioPatchWindowController::dropWindow() {
    if (!window_) return;
    QWidget* window = window_;
    window_ = nullptr;
    window->hide();
    // Later: the close may come from a button inside the window, still running.
    window->deleteLater();
}

} // namespace qv
