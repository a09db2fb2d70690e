#include "shell/ShellRoot.h"

#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shell/BoardShellBody.h"
#include "shell/KeyboardShellHooks.h"
#include "shell/PlaceholderPanel.h"
#include "shell/ShowKeymap.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/menus/MenuKit.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/ShellStyle.h"
#include "shell/top/TopChromeBar.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

QWidget* build(const ShellParts::Factory& factory, AppStore& store, QWidget* parent, const QString& title,
               const QString& what) {
    if (factory) return factory(store, parent);
    return new PlaceholderPanel(title, what, parent);
}

} // namespace

ShellRoot::ShellRoot(AppStore& store, ShellParts parts, QWidget* parent)
    : QMainWindow(parent), store_(store), parts_(std::move(parts)) {
    setObjectName("ShellRoot");
    // Menus, tool tips and sheets are windows of their own: the dark look is the application's.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) ShellStyle::applyToApplication(*app);
    ShellStyle::applyTo(this);
    setMinimumSize(QVMetrics::minWindow);
    resize(QVMetrics::defaultWindow);

    auto* column = new QWidget(this);
    column->setObjectName("ShellColumn"); // on the window's own ground, which it does not paint again
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new TopChromeBar(shell::menuServices(store_, parts_), column);
    top_ = top;
    banner_ = parts_.midiLearnBanner ? parts_.midiLearnBanner(store_, column) : nullptr;
    bodies_ = new QStackedWidget(column);
    // A secondary click on body space that offers no menu of its own opens the settings on its pane.
    bodies_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bodies_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = bodyContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(bodies_->mapToGlobal(at));
    });
    boardBody_ = new BoardShellBody(store_, parts_, bodies_);
    top->setFadeTarget(bodies_);
    bodies_->addWidget(boardBody_);
    dock_ = build(parts_.transportDock, store_, column, "Transport dock",
                  "stop, pause, play-mode chips, output devices and the status line");
    if (!parts_.transportDock) dock_->setFixedHeight(56);

    layout->addWidget(top_);
    if (banner_) layout->addWidget(banner_);
    layout->addWidget(bodies_, 1);
    layout->addWidget(dock_);
    setCentralWidget(column);

    connect(&store_.view(), &ViewPrefs::viewChromeChanged, this, &ShellRoot::refreshChrome);
    connect(&store_.view(), &ViewPrefs::workspaceModeChanged, this, &ShellRoot::refreshWorkspace);
    connect(&store_.document(), &ShowDocument::showChanged, this, &ShellRoot::refreshTitle);
    connect(&store_.document(), &ShowDocument::isDirtyChanged, this, &ShellRoot::refreshTitle);
    connect(&store_.document(), &ShowDocument::setURLChanged, this, &ShellRoot::refreshTitle);
    refreshChrome();
    refreshWorkspace();
    refreshTitle();

    ShellSheets::Contents sheetContents;
    for (const auto& [sheet, make] : parts_.sheets)
        if (make) sheetContents[sheet] = [this, make](QWidget* parent) { return make(store_, parent); };
    sheets_ = new ShellSheets(store_.shell(), store_.document(), store_.view(), std::move(sheetContents), this);
    ShowKeymap::install(store_.playback(), store_.shell());
    new KeyboardShellHooks(store_.view(), this);
}

QMenu* ShellRoot::bodyContextMenu(QWidget* parent) {
    return WorkspaceSettingsMenu::modePrimary(store_.shell(), store_.view(), true, parent);
}

QDialog* ShellRoot::sheet(ShellState::Sheet sheet) const { return sheets_->dialog(sheet); }

ShellRoot::~ShellRoot() = default;

QWidget* ShellRoot::body() const { return bodies_->currentWidget(); }

void ShellRoot::refreshChrome() {
    const ViewChrome& chrome = store_.view().viewChrome();
    top_->setVisible(chrome.showTopChrome);
    dock_->setVisible(chrome.showTransportDock);
}

void ShellRoot::refreshWorkspace() {
    // The workspace that leaves fades out over the one that comes, along the rail curve.
    QWidget* shown = bodies_->currentWidget();
    const bool animate = shown && QVMotion::animationsEnabled() && isVisible() && !store_.view().layoutDragging();
    const QPixmap before = animate ? bodies_->grab() : QPixmap();
    if (store_.view().workspaceMode() == WorkspaceMode::stacks) {
        if (!stacksBody_) {
            stacksBody_ = build(parts_.stacksWorkspace, store_, bodies_, "Stacks workspace",
                                "numbered cue stacks with GO, standby and the playhead");
            bodies_->addWidget(stacksBody_);
        }
        bodies_->setCurrentWidget(stacksBody_);
    } else {
        bodies_->setCurrentWidget(boardBody_);
    }
    if (animate && bodies_->currentWidget() != shown) RevealVeil::crossFade(bodies_, before, QVMotion::rail());
}

void ShellRoot::refreshTitle() { setWindowTitle(QString::fromStdString(store_.document().windowTitle())); }

} // namespace qv
