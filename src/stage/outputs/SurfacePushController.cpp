#include "stage/outputs/SurfacePushController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "model/ShowOptions.h"
#include "platform/settings/SettingsStore.h"
#include "shell/ShowKeymap.h"
#include "shell/frame/AppWindowPlacement.h"
#include "shell/frame/WindowStacking.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/GameClockPopOut.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/video/VideoEngine.h"
#include "stage/video/VideoSurfaceList.h"

namespace qv {

namespace {

using Surface = SurfacePushController::Surface;

// A stage window: its own close button only hides it (the controller keeps it), and it never ends the
// program.
class StageWindow final : public QWidget {
public:
    StageWindow() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_QuitOnClose, false); }
    std::function<void()> hidden;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (!event->isAccepted()) return;
        // Qt would hide it only after this returns; whoever hears of it must read it hidden.
        hide();
        if (hidden) hidden();
    }
};

// The screen label: yellow over the whole screen, the name in big black letters, taking no input.
class IdentifyPanel final : public QWidget {
public:
    explicit IdentifyPanel(QString label)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
          label_(std::move(label)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_QuitOnClose, false);
        setWindowTitle(label_);
    }
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 204, 0, int(0.85 * 255 + 0.5)));
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(QVFonts::system(64, QFont::Bold));
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, label_);
    }

private:
    QString label_;
};

bool isOutput(Surface s) { return s == Surface::dsm || s == Surface::scoreboard || s == Surface::gameClock; }
// The operator's windows keep their size: the content never resizes them.
bool isOperatorWindow(Surface s) { return !isOutput(s); }

QString surfaceName(Surface s) {
    switch (s) {
    case Surface::dsm: return QStringLiteral("DSM");
    case Surface::scoreboard: return QStringLiteral("Scoreboard");
    case Surface::gameClock: return QStringLiteral("Game Clock");
    case Surface::dsmEditor: return QStringLiteral("Edit DSM");
    case Surface::scoreboardDesk: return QStringLiteral("Scoreboard Desk");
    case Surface::videoDesk: return QStringLiteral("Video Desk");
    }
    return {};
}

void setOnTop(QWidget* window, bool onTop) {
    // Changing a flag hides a shown window; only when it differs.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

} // namespace

SurfacePushController::WindowLook SurfacePushController::windowLook(Surface surface) {
    const QString title = QStringLiteral("Quorvales \u00b7 ") + surfaceName(surface);
    switch (surface) {
    case Surface::dsm: return {title, {960, 540}, {}};
    case Surface::scoreboard: return {title, {1024, 576}, {}};
    case Surface::gameClock: return {title, {520, 280}, {360, 200}};
    case Surface::dsmEditor: return {title, {1080, 720}, {1080, 720}};
    case Surface::scoreboardDesk: return {title, {624, 416}, {624, 416}};
    case Surface::videoDesk: return {title, {820, 640}, {820, 640}};
    }
    return {};
}

SurfacePushController::SurfacePushController(std::shared_ptr<StageShow> show, DsmHostState& host,
                                             std::shared_ptr<ScreenList> screens, QObject* parent)
    : QObject(parent), show_(std::move(show)), host_(host), screens_(std::move(screens)) {
    setScheduler({});
    // Windows built over another show would read groups that are gone.
    connect(show_.get(), &StageShow::rebound, this, [this] {
        dropAll();
        refreshSurfaces();
    });
}

SurfacePushController::SurfacePushController(std::shared_ptr<StageShow> show)
    : SurfacePushController(std::move(show), DsmHostState::shared(), ScreenList::system()) {}

SurfacePushController::~SurfacePushController() {
    dropAll();
    for (const auto& panel : identifyPanels_)
        delete panel.data();
}

void SurfacePushController::setScheduler(Scheduler scheduler) {
    if (scheduler) {
        schedule_ = std::move(scheduler);
        return;
    }
    schedule_ = [](int ms, QObject* context, std::function<void()> run) {
        QTimer::singleShot(ms, context, std::move(run));
    };
}

QWidget* SurfacePushController::window(Surface surface) const {
    // The pop-out may have been opened from the hero's clock menu or the Clocks pane.
    if (surface == Surface::gameClock)
        if (const GameClockPopOut* popOut = show_->gameClock()) return popOut->window();
    return slot(surface);
}

bool SurfacePushController::isOpen(Surface surface) const {
    const QWidget* w = window(surface);
    return w && w->isVisible();
}

QWidget* SurfacePushController::build(Surface surface) {
    const WindowLook row = windowLook(surface);
    auto* window = new StageWindow;
    window->setObjectName(QStringLiteral("StageWindow ") + surfaceName(surface));
    if (isOutput(surface)) WindowStacking::markStageOutput(window);
    window->setWindowTitle(row.title);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window,
                     surface == Surface::gameClock ? QColor::fromRgbF(0.06f, 0.08f, 0.11f) : QColor(Qt::black));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    QWidget* content = show_->content(surface, window);
    if (!content) {
        auto* label = new QLabel(surfaceName(surface), window);
        label->setObjectName(QStringLiteral("StagePlaceholder"));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(QVFonts::system(18, QFont::Medium));
        // The application's style sheet would paint it in the text colour.
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QVChrome::muted.name()));
        content = label;
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    if (isOperatorWindow(surface)) {
        content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The desks' only way out is their close: Escape and Ctrl+W close them too. A stage output has none,
        // so Escape there stays the show's stop.
        ShowKeymap::closeOnEscape(*window);
    }

    window->resize(row.size);
    if (!row.minimum.isEmpty()) window->setMinimumSize(row.minimum);
    window->hidden = [this, surface] {
        emit windowsChanged();
        // The Video pill and every reading of whether the desk is open redraw at once.
        if (surface == Surface::videoDesk) announce();
    };
    AppWindowPlacement::centerOnMainApp(window);
    return window;
}

void SurfacePushController::announce() {
    show_->requestSurfacesRefresh();
    emit windowsChanged();
}

void SurfacePushController::setStatus(const std::string& text) { show_->setStatus(text); }

const ShowOptions* SurfacePushController::showOptions() const { return show_->showOptions(); }

bool SurfacePushController::presentOutput(Surface surface, bool onTop) {
    if (QWidget* w = window(surface)) {
        // Brought forward only: the option, the status and the show stay as they are.
        setOnTop(w, onTop);
        AppWindowPlacement::present(w, true, false);
        // A window hidden by its own close button is up again: push labels turn to close.
        emit windowsChanged();
        return false;
    }
    QWidget* w = build(surface);
    setOnTop(w, onTop);
    slot(surface) = w;
    AppWindowPlacement::present(w, true, true);
    return true;
}

void SurfacePushController::openDsm() {
    const ShowOptions* options = showOptions();
    if (!options || !presentOutput(Surface::dsm, options->dsmAlwaysOnTop)) return;
    show_->recordPushed(Surface::dsm, true);
    setStatus("DSM pushed");
    announce();
}

void SurfacePushController::openScoreboard() {
    const ShowOptions* options = showOptions();
    if (!options || !presentOutput(Surface::scoreboard, options->scoreboardAlwaysOnTop)) return;
    show_->recordPushed(Surface::scoreboard, true);
    setStatus("Scoreboard pushed");
    announce();
}

void SurfacePushController::closeDsm() {
    // The stage's video goes whatever else happens.
    host_.clearVideo();
    dropWindow(Surface::dsm);
    if (!hasShow()) return;
    show_->recordPushed(Surface::dsm, false);
    setStatus("DSM closed");
    announce();
}

void SurfacePushController::closeScoreboard() {
    dropWindow(Surface::scoreboard);
    if (!hasShow()) return;
    show_->recordPushed(Surface::scoreboard, false);
    setStatus("Scoreboard closed");
    announce();
}

// The game clock window is the clocks group's one pop-out, which the hero's clock menu and the Clocks
// pane open too; the controller reaches it through the show.
void SurfacePushController::openGameClockWindow() {
    GameClockPopOut* popOut = show_->gameClock();
    if (!popOut) return;
    popOut->open(); // refused, with its status, while the show's game clock is off
    slot(Surface::gameClock) = popOut->window();
    if (popOut->window()) announce();
}

void SurfacePushController::closeGameClockWindow() {
    GameClockPopOut* popOut = show_->gameClock();
    if (!popOut) {
        dropWindow(Surface::gameClock);
        return;
    }
    popOut->close();
    slot(Surface::gameClock) = nullptr;
    announce();
}

bool SurfacePushController::presentOperatorWindow(Surface surface, bool key) {
    const WindowLook row = windowLook(surface);
    if (QWidget* w = window(surface)) {
        // The operator may have resized it; each present brings the catalogue size back.
        w->setMinimumSize(row.minimum);
        w->resize(row.size);
        AppWindowPlacement::present(w, key, false);
        return false;
    }
    QWidget* w = build(surface);
    slot(surface) = w;
    AppWindowPlacement::present(w, key, true);
    return true;
}

void SurfacePushController::openDsmEditor() {
    if (!hasShow() || !presentOperatorWindow(Surface::dsmEditor, true)) return;
    setStatus("DSM editor");
    announce();
}

void SurfacePushController::openScoreboardDesk() {
    // The desks come up behind the operator's focus.
    if (!hasShow() || !presentOperatorWindow(Surface::scoreboardDesk, false)) return;
    setStatus("Scoreboard desk");
    announce();
}

void SurfacePushController::openVideoDesk() {
    if (!hasShow()) return;
    if (presentOperatorWindow(Surface::videoDesk, false)) setStatus("Video desk");
    // Either way: the Video pill reads the desk's window.
    announce();
}

void SurfacePushController::closeVideoDesk() {
    if (QWidget* w = window(Surface::videoDesk)) w->hide();
    if (hasShow()) announce();
}

void SurfacePushController::refreshSurfaces() {
    show_->requestSurfacesRefresh();
    for (Surface s : {Surface::dsm, Surface::scoreboard, Surface::gameClock})
        if (QWidget* w = window(s)) {
            w->update();
            for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                child->update();
        }
}

void SurfacePushController::identifyDisplay(int screenIndex) {
    const auto screens = screens_->screens();
    if (screens.empty()) return;
    const int index = std::clamp(screenIndex, 0, int(screens.size()) - 1);
    auto* panel =
        new IdentifyPanel(index == 0 ? QStringLiteral("MAIN DISPLAY") : QStringLiteral("DISPLAY %1").arg(index + 1));
    panel->setObjectName(QStringLiteral("IdentifyPanel"));
    // The whole screen, panels and docks included.
    AppWindowPlacement::moveToScreen(panel, index);
    panel->setGeometry(screens[std::size_t(index)].frame);
    panel->show();
    panel->raise();
    std::erase_if(identifyPanels_, [](const QPointer<QWidget>& p) { return p.isNull(); });
    identifyPanels_.emplace_back(panel);
    // Each call's label goes 1.4 s after that call, whatever came since.
    const QPointer<QWidget> held(panel);
    schedule_(kIdentifyMs, this, [held] { delete held.data(); });
    setStatus("Identify \u00b7 display " + std::to_string(index + 1));
}

VideoSurfaceList& SurfacePushController::surfaceList() const {
    if (!surfaceList_) surfaceList_ = std::make_unique<VideoSurfaceList>(SettingsStore::standard(), screens_);
    return *surfaceList_;
}

void SurfacePushController::setVideoEngine(VideoEngine* engine) {
    if (engine_ == engine) return;
    engine_ = engine;
    emit videoEngineChanged();
}

VideoEngine* SurfacePushController::videoEngine() const { return engine_; }

bool SurfacePushController::play(const VideoCueRequest& request) { return engine_ && engine_->play(request); }

void SurfacePushController::stopAll() {
    if (engine_) engine_->stopAll();
}

void SurfacePushController::setSoundtrackMuted(bool muted) {
    if (engine_) engine_->setSoundtrackMuted(muted);
}

std::vector<VideoSurface> SurfacePushController::surfaces() const { return surfaceList().surfaces(); }

void SurfacePushController::ensureNamedSurface(const std::string& name, bool preferSecondary) {
    surfaceList().ensureNamedSurface(name, preferSecondary);
}

void SurfacePushController::setSurfaceName(const Uuid& id, const std::string& name) {
    surfaceList().setSurfaceName(id, name);
}

void SurfacePushController::refreshScreenIndices() { surfaceList().refreshScreenIndices(); }

void SurfacePushController::observeSurfaces(QObject* context, std::function<void()> changed) {
    if (!context || !changed) return;
    connect(&surfaceList(), &VideoSurfaceList::surfacesChanged, context, std::move(changed));
}

void SurfacePushController::settlePendingEdits() { emit pendingEditsDue(); }

int SurfacePushController::screenCount() const { return int(screens_->screens().size()); }

void SurfacePushController::observeWindows(QObject* context, std::function<void()> changed) {
    if (!context || !changed) return;
    connect(this, &SurfacePushController::windowsChanged, context, std::move(changed));
}

std::vector<QWidget*> SurfacePushController::identifyPanels() const {
    std::vector<QWidget*> up;
    for (const auto& p : identifyPanels_)
        if (p) up.push_back(p);
    return up;
}

void SurfacePushController::dropWindow(Surface surface) {
    QPointer<QWidget>& held = slot(surface);
    if (!held) return;
    QWidget* window = held;
    held = nullptr;
    window->hide();
    // Later: the close may come from a control inside the window, still running.
    window->deleteLater();
    emit windowsChanged();
}

void SurfacePushController::dropAll() {
    for (auto& window : windows_)
        delete window.data();
}

} // namespace qv
